// Shows a folder in Explorer.
#include <windows.h>

#include <filesystem>

#include "fs/path_clean.h"
#include "fs/paths.h"
#include "util/windows_quote.h"
#include "platform/platform.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide.h"

namespace platform {

std::string openFolder(const std::string& path) {
  // Explorer from the Windows folder, never one found elsewhere on the search path.
  wchar_t windows[MAX_PATH];
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "the file manager didn't start (no Windows folder)";
  std::wstring explorer = std::wstring(windows, n) + L"\\explorer.exe";
  // An absolute path, so that no folder name can read as one of Explorer's switches.
  std::error_code ec;
  std::string dir = cleanFsPath(fromPath(std::filesystem::absolute(toPath(path), ec)));
  if (ec) return "the file manager didn't start (" + ec.message() + ")";
  std::wstring cmd = widen("explorer.exe " + quoteWindowsArg(dir));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(explorer.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return "the file manager didn't start (explorer.exe: " + systemMessage(GetLastError()) + ")";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return "";
}

}  // namespace platform
