// The application window on Windows: Edge or Chrome in app mode, else the
// default browser through the shell's URL handler.
#include <windows.h>

#include <cstdlib>

#include "fs/paths.h"
#include "platform/platform.h"
#include "platform/windows/process.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {
std::string env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? narrow(v) : "";
}
}  // namespace

Browser findBrowser() {
  const std::string edge = "Microsoft\\Edge\\Application\\msedge.exe";
  const std::string chrome = "Google\\Chrome\\Application\\chrome.exe";
  // Edge's 32-bit program folder comes first, Chrome's 64-bit one.
  const std::pair<const wchar_t*, const std::string*> candidates[] = {
      {L"ProgramFiles(x86)", &edge}, {L"ProgramFiles", &edge},      {L"LOCALAPPDATA", &edge},
      {L"ProgramFiles", &chrome},    {L"ProgramFiles(x86)", &chrome}, {L"LOCALAPPDATA", &chrome},
  };
  for (const auto& [var, program] : candidates) {
    std::string dir = env(var);
    if (dir.empty()) continue;
    std::string path = joinPath(dir, *program);
    if (isFile(path)) return {path, {}, ""};
  }
  return {};
}

std::string startProgram(const std::string& path, const std::vector<std::string>& args, bool wait) {
  std::wstring line = commandLine(path, args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(widen(path).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return systemMessage(GetLastError());
  CloseHandle(pi.hThread);
  if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  return "";
}

void openInDefaultBrowser(const std::string& url) {
  std::wstring line = commandLine("rundll32", {"url.dll,FileProtocolHandler", url});
  Hidden h = hidden();
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, h.flags, nullptr, nullptr, &h.startup, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace platform
