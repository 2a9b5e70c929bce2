#include "files/game_dir.h"

#include "fs/file_stamp.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "files/steam_library.h"
#include "platform/platform.h"

bool isGameDir(const std::string& path) {
  if (path.empty()) return false;
  std::string db = joinFs(path, "database");
  auto arz = fileStamp(joinFs(db, "database.arz"));
  return isDir(db) && arz.ok() && !arz.value.dir && arz.value.size > 0;
}

std::vector<std::string> gameCandidates() {
  std::vector<std::string> out;
  for (const auto& steam : platform::steamDirs())
    for (const auto& lib : steamLibraries(steam))
      out.push_back(joinFs(joinFs(joinFs(lib, "steamapps"), "common"), "Grim Dawn"));
  for (const auto& dir : platform::otherGameDirs()) out.push_back(cleanFsPath(dir));
  return out;
}

GameDir gameDir(const std::string& configured) {
  if (!configured.empty()) return {configured, isGameDir(configured)};
  for (const auto& dir : gameCandidates())
    if (isGameDir(dir)) return {dir, true};
  return {};
}
