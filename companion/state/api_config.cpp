// /api/config: the user's choice of save root, save folder and game folder.
#include "app/app.h"
#include "files/game_dir.h"
#include "http/handlers.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "files/save_folder.h"
#include "files/save_roots.h"
#include "util/text.h"

namespace {
// The path in the system's own form: Linux players see no backslashes.
std::string notAnInstall() {
  return "That folder doesn't look like a Grim Dawn install (no " + joinFs("database", "database.arz") + " inside).";
}

struct Change {
  const Json* saveRoot = nullptr;  // a text, or nothing to change
  const Json* gameDir = nullptr;
  const Json* saveDir = nullptr;
};

// Absent and null members change nothing; any other non-text refuses the request.
bool member(const Json& body, const char* key, const Json*& out) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = &*it;
  return true;
}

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

}  // namespace

void apiConfig(App& app, const Req& req, Res& res) {
  if (req.method != "POST") return writeError(res, 405, "POST only");
  auto parsed = bodyJSON(req);
  if (!parsed) return writeError(res, 400, "bad request");
  const Json& body = *parsed;
  Change change;
  if (!body.is_object() || !member(body, "saveRoot", change.saveRoot) || !member(body, "gameDir", change.gameDir) ||
      !member(body, "saveDir", change.saveDir))
    return writeError(res, 400, "bad request");
  std::string saveDir;
  if (change.saveDir) {
    saveDir = pastedPath(change.saveDir->get<std::string>());
    if (std::string err = checkSaveFolder(saveDir); !err.empty()) return writeError(res, 400, err);
  }

  {
    std::lock_guard lock(app.config.configLock);
    Config& cfg = app.config.cfg;
    if (change.saveRoot) cfg.SaveRoot = change.saveRoot->get<std::string>();
    if (change.gameDir) {
      std::string dir = gameFolderFrom(change.gameDir->get<std::string>());
      if (!dir.empty() && !isGameDir(dir)) return writeError(res, 400, notAnInstall());
      cfg.GameDir = dir;
    }
    if (change.saveDir) {
      // A picked folder is the one followed; without one, back to the automatic choice.
      cfg.SaveDir = saveDir;
      app.config.dropped = {};
      if (!saveDir.empty() && !change.saveRoot) cfg.SaveRoot = kChosenRootId;
      if (saveDir.empty() && cfg.SaveRoot == kChosenRootId) cfg.SaveRoot.clear();
    }
    if (std::string err = saveConfig(cfg, app.dataDir); !err.empty()) return writeError(res, 500, err);
  }
  writeJSON(res, infoRecord(app));
}
