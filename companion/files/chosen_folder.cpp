// Folders the user pastes into the app panel, as the settings keep them.
#include "files/chosen_folder.h"

#include "files/game_dir.h"
#include "files/save_folder.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "util/text.h"

namespace {
// The path in the system's own form: Linux players see no backslashes.
std::string notAnInstall() {
  return "That folder doesn't look like a Grim Dawn install (no " + joinFs("database", "database.arz") + " inside).";
}
constexpr const char* kNoFolder = "That folder doesn't exist.";
constexpr const char* kNoCharacters = "That folder holds no Grim Dawn characters (no readable player.gdc inside).";

// Pasted paths come trimmed of white space and quotation marks; a program file
// stands for its folder. A folder inside the install (where the 64-bit program
// lives) stands for the install.
std::string pastedPath(const std::string& given) {
  std::string dir = trimSpace(given);
  size_t b = dir.find_first_not_of('"'), e = dir.find_last_not_of('"');
  return b == std::string::npos ? "" : dir.substr(b, e - b + 1);
}

std::string gameFolderFrom(const std::string& given) {
  std::string dir = pastedPath(given);
  if (dir.empty()) return dir;
  if (endsWithFold(dir, ".exe")) dir = parentDir(dir);
  if (!isGameDir(dir) && isGameDir(parentDir(dir))) dir = parentDir(dir);
  return dir;
}

// A save folder the user picked: the game's "save" folder when its parent,
// its "main" folder or a character's folder was picked. It must look like one
// (files/save_folder), so that a wrong pick (a whole disk) is said at once and
// never walked on every scan. "" for an accepted folder.
std::string checkSaveFolder(std::string& dir) {
  dir = pastedPath(dir);
  if (dir.empty()) return "";
  dir = isDir(joinFs(dir, "save")) ? joinFs(dir, "save") : saveFolderOf(dir);
  if (!isDir(dir)) return kNoFolder;
  if (!looksLikeSaveFolder(dir)) return kNoCharacters;
  return "";
}
}  // namespace

Result<std::string> chosenGameFolder(const std::string& given) {
  std::string dir = gameFolderFrom(given);
  if (!dir.empty() && !isGameDir(dir)) return Result<std::string>::fail(notAnInstall());
  return {dir, ""};
}

Result<std::string> chosenSaveFolder(const std::string& given) {
  std::string dir = given;
  if (std::string err = checkSaveFolder(dir); !err.empty()) return Result<std::string>::fail(err);
  return {dir, ""};
}
