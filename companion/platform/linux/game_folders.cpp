// Where Steam, the game and its saves live on Linux, where the game runs
// through Proton (or Wine).
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/path_clean.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace platform {

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string home() { return env("HOME"); }

std::string userName() {
  std::string user = env("USER");
  if (!user.empty()) return user;
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_name : "";
}

// The game's save folder below a Windows user's Documents.
std::string savesUnder(const std::string& documents) {
  return joinFs(joinFs(joinFs(documents, "My Games"), "Grim Dawn"), "save");
}
}  // namespace

std::vector<std::string> steamDirs() {
  std::vector<std::string> out;
  if (home().empty()) return out;
  for (const char* rel : {".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
    std::error_code ec;
    std::string dir = fromPath(std::filesystem::canonical(toPath(joinFs(home(), rel)), ec));
    if (ec || !isDir(dir)) continue;
    if (std::find(out.begin(), out.end(), dir) == out.end()) out.push_back(dir);
  }
  return out;
}

std::vector<std::string> localSaveCandidates(const std::vector<std::string>& steamLibraries) {
  std::vector<std::string> out;
  for (const auto& lib : steamLibraries)
    out.push_back(savesUnder(joinFs(lib, "steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents")));
  std::string prefix = env("WINEPREFIX");
  if (prefix.empty() && !home().empty()) prefix = joinFs(home(), ".wine");
  if (!prefix.empty() && !userName().empty())
    out.push_back(savesUnder(joinFs(joinFs(joinFs(prefix, "drive_c/users"), userName()), "Documents")));
  return out;
}

std::vector<std::string> otherGameDirs() {
  if (home().empty()) return {};
  return {joinFs(home(), "GOG Games/Grim Dawn"), joinFs(home(), "Games/Heroic/Grim Dawn")};
}

}  // namespace platform
