// Where Steam, the game and its saves live on Linux, where the game runs
// through Proton or Wine: Steam (native, Flatpak, Snap), Heroic, Lutris, a
// plain Wine prefix.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fs/path_clean.h"
#include "fs/paths.h"
#include "platform/linux/launchers.h"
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

// An XDG base folder: its variable, else the usual place under HOME.
std::string xdg(const char* name, const char* fallback) {
  std::string dir = env(name);
  return dir.empty() ? joinFs(home(), fallback) : dir;
}

// The game's save folder below a Windows user's Documents.
std::string savesUnder(const std::string& documents) {
  return joinFs(joinFs(joinFs(documents, "My Games"), "Grim Dawn"), "save");
}

// The save folders a launcher's Wine prefix may hold: Wine names the Windows
// user after the Linux one, Proton calls it "steamuser" and keeps its prefix
// in "pfx".
void addPrefix(std::vector<SaveCandidate>& out, const std::string& prefix, const char* id, const char* label) {
  if (prefix.empty()) return;
  for (const auto& pfx : {prefix, joinFs(prefix, "pfx")})
    for (const auto& user : {userName(), std::string("steamuser")})
      if (!user.empty()) out.push_back({savesUnder(joinFs(joinFs(joinFs(pfx, "drive_c/users"), user), "Documents")), id, label});
}

std::vector<LauncherGame> heroic() { return heroicGames(home(), xdg("XDG_CONFIG_HOME", ".config")); }
std::vector<LauncherGame> lutris() {
  return lutrisGames(home(), xdg("XDG_CONFIG_HOME", ".config"), xdg("XDG_DATA_HOME", ".local/share"));
}
}  // namespace

std::vector<std::string> steamDirs() {
  std::vector<std::string> out;
  if (home().empty()) return out;
  for (const char* rel : {".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                          "snap/steam/common/.local/share/Steam"}) {
    std::error_code ec;
    std::string dir = fromPath(std::filesystem::canonical(toPath(joinFs(home(), rel)), ec));
    if (ec || !isDir(dir)) continue;
    if (std::find(out.begin(), out.end(), dir) == out.end()) out.push_back(dir);
  }
  return out;
}

std::vector<SaveCandidate> localSaveCandidates(const std::vector<std::string>& steamLibraries) {
  std::vector<SaveCandidate> out;
  for (const auto& lib : steamLibraries)
    out.push_back({savesUnder(joinFs(lib, "steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents")), "proton",
                   "Steam (Proton)"});
  if (!home().empty()) {
    for (const auto& g : heroic()) addPrefix(out, g.prefix, "heroic", "Heroic");
    addPrefix(out, joinFs(home(), "Games/Heroic/Prefixes/default/Grim Dawn"), "heroic", "Heroic");
    for (const auto& g : lutris()) addPrefix(out, g.prefix, "lutris", "Lutris");
  }
  std::string prefix = env("WINEPREFIX");
  if (prefix.empty() && !home().empty()) prefix = joinFs(home(), ".wine");
  if (!prefix.empty() && !userName().empty())
    out.push_back({savesUnder(joinFs(joinFs(joinFs(prefix, "drive_c/users"), userName()), "Documents")), "wine", "Wine"});
  return out;
}

std::vector<std::string> otherGameDirs() {
  if (home().empty()) return {};
  std::vector<std::string> out;
  for (const auto& g : heroic())
    if (!g.install.empty()) out.push_back(g.install);
  // Lutris names the game's program; the 64-bit one sits in a folder of the install.
  for (const auto& g : lutris())
    if (!g.install.empty()) {
      out.push_back(g.install);
      out.push_back(parentDir(g.install));
    }
  out.push_back(joinFs(home(), "GOG Games/Grim Dawn"));
  out.push_back(joinFs(home(), "Games/Heroic/Grim Dawn"));
  return out;
}

}  // namespace platform
