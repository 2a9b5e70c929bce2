// Where Steam, the game and its saves live on Windows: the registry, the
// shell's Documents folder and the usual program folders.
#include <windows.h>

#include <cstdlib>

#include "fs/path_clean.h"
#include "fs/paths.h"
#include "platform/platform.h"
#include "platform/windows/registry.h"
#include "platform/windows/shell_folders.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {
std::string env(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? narrow(v) : "";
}

// A folder named by an environment variable, joined with `rel`; "" when unset.
std::string underEnv(const wchar_t* name, const std::string& rel) {
  std::string base = env(name);
  return base.empty() ? "" : joinFs(base, rel);
}

constexpr const char* kGogKey = "SOFTWARE\\GOG.com\\Games\\1449651388";
}  // namespace

std::vector<std::string> steamDirs() {
  const std::string candidates[] = {
      regString(HKEY_CURRENT_USER, "Software\\Valve\\Steam", "SteamPath", 0),
      regString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Valve\\Steam", "InstallPath", KEY_WOW64_32KEY),
      regString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Valve\\Steam", "InstallPath", KEY_WOW64_64KEY),
      underEnv(L"ProgramFiles(x86)", "Steam"),
      underEnv(L"ProgramFiles", "Steam"),
  };
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    std::string dir = cleanFsPath(c);
    if (dir != "." && isDir(dir) && !containsFold(out, dir)) out.push_back(dir);
  }
  return out;
}

std::vector<SaveCandidate> localSaveCandidates(const std::vector<std::string>&) {
  std::string docs = documentsDir();
  if (docs.empty()) return {};
  return {{joinFs(docs, "My Games\\Grim Dawn\\save"), "local", "Local saves (Documents)"}};
}

std::vector<std::string> otherGameDirs() {
  std::vector<std::string> out;
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    std::string gog = regString(HKEY_LOCAL_MACHINE, kGogKey, "path", view);
    if (!gog.empty()) out.push_back(gog);
  }
  out.push_back("C:\\GOG Games\\Grim Dawn");
  std::string galaxy = underEnv(L"ProgramFiles(x86)", "GOG Galaxy\\Games\\Grim Dawn");
  if (!galaxy.empty()) out.push_back(galaxy);
  return out;
}

}  // namespace platform
