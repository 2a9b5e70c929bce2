// Process entry: gathers the command line and runs the companion.
#include "app/startup.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/windows/wide.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Args args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; i++) args.list.push_back(narrow(argv[i]));
  if (argv) LocalFree(argv);
  return runCompanion(args);
}
#else
int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; i++) args.list.emplace_back(argv[i]);
  return runCompanion(args);
}
#endif
