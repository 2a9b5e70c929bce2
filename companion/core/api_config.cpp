// /api/config: the user's choice of save root and game folder.
#include <sstream>

#include "core/app.h"
#include "core/game_dir.h"
#include "core/handlers.h"
#include "core/path_clean.h"
#include "core/text.h"

namespace {
// The path in the system's own form: Linux players see no backslashes.
std::string notAnInstall() {
  return "That folder doesn't look like a Grim Dawn install (no " + joinFs("database", "database.arz") + " inside).";
}

struct Change {
  const Json* saveRoot = nullptr;  // a text, or nothing to change
  const Json* gameDir = nullptr;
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
std::string gameFolderFrom(const std::string& given) {
  std::string dir = trimSpace(given);
  size_t b = dir.find_first_not_of('"'), e = dir.find_last_not_of('"');
  dir = b == std::string::npos ? "" : dir.substr(b, e - b + 1);
  if (dir.empty()) return dir;
  if (endsWithFold(dir, ".exe")) dir = parentDir(dir);
  if (!isGameDir(dir) && isGameDir(parentDir(dir))) dir = parentDir(dir);
  return dir;
}
}  // namespace

void apiConfig(App& app, const Req& req, Res& res) {
  if (req.method != "POST") return writeError(res, 405, "POST only");
  // The first JSON value of the (already cut) body; what follows it is not read.
  Json body;
  std::istringstream in(req.body);
  try {
    in >> body;
  } catch (const Json::exception&) {
    return writeError(res, 400, "bad request");
  }
  Change change;
  if (!body.is_object() || !member(body, "saveRoot", change.saveRoot) || !member(body, "gameDir", change.gameDir))
    return writeError(res, 400, "bad request");

  {
    std::lock_guard lock(app.config.configLock);
    Config& cfg = app.config.cfg;
    if (change.saveRoot) cfg.SaveRoot = change.saveRoot->get<std::string>();
    if (change.gameDir) {
      std::string dir = gameFolderFrom(change.gameDir->get<std::string>());
      if (!dir.empty() && !isGameDir(dir)) return writeError(res, 400, notAnInstall());
      cfg.GameDir = dir;
    }
    if (std::string err = saveConfig(cfg, app.dataDir); !err.empty()) return writeError(res, 500, err);
  }
  writeJSON(res, infoRecord(app));
}
