#include "files/save_folder.h"

#include <filesystem>

#include "files/save_head.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
// More character folders than anyone keeps; a folder with more entries than
// this is no save folder, and the check stays quick on it.
constexpr size_t kMaxLooked = 2000;

bool holdsCharacter(const std::string& dir) {
  std::error_code ec;
  size_t looked = 0;
  for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end && looked++ < kMaxLooked; it.increment(ec)) {
    std::error_code kindErr;
    if (it->is_directory(kindErr) && looksLikeSave(joinFs(fromPath(it->path()), "player.gdc"))) return true;
  }
  return false;
}
}  // namespace

bool looksLikeSaveFolder(const std::string& dir) { return holdsCharacter(joinFs(dir, "main")) || holdsCharacter(dir); }

std::string saveFolderOf(const std::string& picked) {
  std::string dir = cleanFsPath(picked);
  if (isFile(joinFs(dir, "player.gdc"))) dir = parentDir(dir);
  if (equalFold(fromPath(toPath(dir).filename()), "main")) dir = parentDir(dir);
  return dir;
}
