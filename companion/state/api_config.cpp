// /api/config: the user's choice of save root, save folder and game folder.
#include "state/api.h"

namespace {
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
}  // namespace

void apiConfig(ConfigContext& ctx, const Req& req, Res& res) {
  auto parsed = bodyJSON(req);
  if (!parsed) return writeError(res, 400, "bad request");
  const Json& body = *parsed;
  Change change;
  if (!body.is_object() || !member(body, "saveRoot", change.saveRoot) || !member(body, "gameDir", change.gameDir) ||
      !member(body, "saveDir", change.saveDir))
    return writeError(res, 400, "bad request");
  Result<std::string> saveDir;
  if (change.saveDir) {
    saveDir = ctx.saveFolder(change.saveDir->get<std::string>());
    if (!saveDir.ok()) return writeError(res, 400, saveDir.err);
  }

  {
    std::lock_guard lock(ctx.config.configLock);
    Config& cfg = ctx.config.cfg;
    if (change.saveRoot) cfg.SaveRoot = change.saveRoot->get<std::string>();
    if (change.gameDir) {
      auto dir = ctx.gameFolder(change.gameDir->get<std::string>());
      if (!dir.ok()) return writeError(res, 400, dir.err);
      cfg.GameDir = dir.value;
    }
    if (change.saveDir) {
      // A picked folder is the one followed; without one, back to the automatic choice.
      cfg.SaveDir = saveDir.value;
      ctx.config.dropped = {};
      if (!cfg.SaveDir.empty() && !change.saveRoot) cfg.SaveRoot = ctx.chosenRoot;
      if (cfg.SaveDir.empty() && cfg.SaveRoot == ctx.chosenRoot) cfg.SaveRoot.clear();
    }
    if (std::string err = saveConfig(cfg, ctx.dataDir); !err.empty()) return writeError(res, 500, err);
  }
  writeJSON(res, ctx.info());
}
