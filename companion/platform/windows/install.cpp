// Installation for the current user on Windows: the program under
// %LOCALAPPDATA%\Programs\Cairnkeeper, the uninstall key and the Run value in
// HKEY_CURRENT_USER, a shortcut in the Start Menu (on the Desktop only where
// there is no Start Menu folder).
#include "platform/install.h"

#include <windows.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <cstdlib>
#include <filesystem>

#include "fs/os_error.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "platform/windows/process.h"
#include "platform/windows/registry.h"
#include "platform/windows/shell_folders.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Cairnkeeper";
constexpr const char* kName = "Cairnkeeper";

std::string env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? narrow(v) : "";
}

// The Start Menu shortcut when %APPDATA% is set, then the Desktop one when
// that folder is known.
std::vector<std::string> shortcutPaths() {
  std::vector<std::string> out;
  if (std::string appData = env(L"APPDATA"); !appData.empty())
    out.push_back(joinFs(appData, "Microsoft\\Windows\\Start Menu\\Programs\\Cairnkeeper.lnk"));
  if (std::string desktop = knownFolder(FOLDERID_Desktop); !desktop.empty())
    out.push_back(joinFs(desktop, "Cairnkeeper.lnk"));
  return out;
}

std::string hresultText(const char* step, HRESULT hr) { return std::string(step) + ": " + systemMessage(DWORD(hr)); }

// One shell link through the shell's own object.
std::string makeShortcut(const std::string& link, const std::string& exe) {
  IShellLinkW* sl = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&sl));
  if (FAILED(hr)) return hresultText("shell link", hr);
  sl->SetPath(widen(exe).c_str());
  sl->SetWorkingDirectory(widen(parentDir(exe)).c_str());
  sl->SetIconLocation(widen(exe).c_str(), 0);
  sl->SetDescription(L"Grim Dawn character and shrine tracker");
  IPersistFile* file = nullptr;
  hr = sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    std::error_code ec;
    fs::create_directories(toPath(parentDir(link)), ec);
    hr = file->Save(widen(link).c_str(), TRUE);
    file->Release();
  }
  sl->Release();
  return FAILED(hr) ? hresultText(link.c_str(), hr) : "";
}

// One shortcut, at the first of the paths (the Start Menu's); the Desktop
// one that earlier versions also made goes.
std::string makeShortcuts(const std::string& exe) {
  auto links = shortcutPaths();
  if (links.empty()) return "";
  std::error_code ec;
  for (size_t i = 1; i < links.size(); i++) fs::remove(toPath(links[i]), ec);
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string err = makeShortcut(links[0], exe);
  if (SUCCEEDED(init)) CoUninitialize();
  return err;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

Result<std::string> executablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    if (n == 0) return Result<std::string>::fail(systemMessage(GetLastError()));
    if (n < buf.size()) return {narrow(buf.substr(0, n)), ""};
    buf.resize(buf.size() * 2);
  }
}

std::string installedExe() {
  std::string local = env(L"LOCALAPPDATA");
  return local.empty() ? "" : joinFs(local, "Programs\\Cairnkeeper\\Cairnkeeper.exe");
}

std::string installedVersion() { return regString(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion", 0); }

std::string registerInstall(const std::string& exe, const std::string& version, const std::string& siteBase, std::string_view) {
  std::string err = makeShortcuts(exe);
  // Failures here leave a program that runs; the next installation writes them again.
  regSetString(kUninstallKey, "DisplayName", kName);
  regSetString(kUninstallKey, "DisplayVersion", version);
  regSetString(kUninstallKey, "Publisher", kName);
  regSetString(kUninstallKey, "DisplayIcon", exe + ",0");
  regSetString(kUninstallKey, "InstallLocation", parentDir(exe));
  regSetString(kUninstallKey, "UninstallString", inQuotes(exe) + " --uninstall");
  regSetString(kUninstallKey, "URLInfoAbout", siteBase);
  regSetDword(kUninstallKey, "NoModify", 1);
  regSetDword(kUninstallKey, "NoRepair", 1);
  return err;
}

void recordInstalledVersion(const std::string& version) { regSetString(kUninstallKey, "DisplayVersion", version); }

void unregisterInstall() {
  std::error_code ec;
  for (const auto& link : shortcutPaths()) fs::remove(toPath(link), ec);
  regDeleteValue(kRunKey, kName);
  regDeleteKey(kUninstallKey);
}

bool autostartEnabled() { return !regString(HKEY_CURRENT_USER, kRunKey, kName, 0).empty(); }

std::string setAutostart(bool on) {
  if (!on) {
    regDeleteValue(kRunKey, kName);
    return "";
  }
  std::string exe = installedExe();
  if (!isFile(exe)) {
    auto self = executablePath();
    if (!self.ok()) return self.err;
    exe = self.value;
  }
  return regSetString(kRunKey, kName, inQuotes(exe));
}

void removeInstallLater(const std::string& dataDir) {
  std::string targets = inQuotes(parentDir(installedExe()));
  if (!dataDir.empty()) {
    targets += ' ';
    targets += inQuotes(dataDir);
  }
  // The ping gives this process about two seconds to end before its folder goes.
  std::wstring line = widen("cmd.exe /s /c \"ping -n 3 127.0.0.1 >nul & rmdir /s /q " + targets + "\"");
  Hidden h = hidden();
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, h.flags, nullptr, nullptr, &h.startup, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

std::string swapInExecutable(const std::string& path) {
  std::wstring p = widen(path), fresh = widen(path + ".new"), old = widen(path + ".old");
  if (!MoveFileExW(p.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::string err = lastOsError("rename", path);
    DeleteFileW(fresh.c_str());
    return err;
  }
  if (!MoveFileExW(fresh.c_str(), p.c_str(), 0)) {
    std::string err = lastOsError("rename", path + ".new");
    MoveFileExW(old.c_str(), p.c_str(), 0);
    return err;
  }
  return "";
}

}  // namespace platform
