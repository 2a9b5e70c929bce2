#pragma once
// What the Linux game launchers Heroic and Lutris record about their Grim Dawn
// installs: the Wine prefix each runs the game in, and the install folder.
#include <string>
#include <vector>

namespace platform {

struct LauncherGame {
  std::string prefix;   // the Wine (or Proton) prefix; may be empty
  std::string install;  // the install folder, or the folder of the game's program; may be empty
};

// Heroic, native (~/.config/heroic) and Flatpak: the GOG and Epic installed
// lists name the install, GamesConfig/<app>.json its "winePrefix".
std::vector<LauncherGame> heroicGames(const std::string& home, const std::string& configHome);

// Lutris, its game files (games/*.yml under its config and data folders,
// native and Flatpak): "game: prefix:" and "game: exe:".
std::vector<LauncherGame> lutrisGames(const std::string& home, const std::string& configHome,
                                      const std::string& dataHome);

}  // namespace platform
