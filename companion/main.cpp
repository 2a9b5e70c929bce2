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
#include <malloc.h>

int main(int argc, char** argv) {
  // Buffers of a megabyte and more (request bodies, the state) come from the
  // system and go back to it when freed; otherwise each worker's arena would
  // keep the largest body it ever held.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  Args args;
  for (int i = 1; i < argc; i++) args.list.emplace_back(argv[i]);
  return runCompanion(args);
}
#endif
