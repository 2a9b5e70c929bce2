// /api/open: shows the data, game or active save folder in the file manager,
// or says why it didn't.
#include "files/api.h"
#include "fs/paths.h"
#include "files/save_roots.h"
#include "platform/platform.h"

namespace {
std::string folderFor(FilesContext& ctx, const std::string& what) {
  if (what == "data") return ctx.dataDir;
  if (what == "game") return ctx.roots.game.get().path;
  if (what == "saves") {
    auto active = activeRoot(ctx.roots.saves.get(), ctx.roots.choice().saveRoot);
    return active ? active->Path : "";
  }
  return "";
}
}  // namespace

void apiOpen(FilesContext& ctx, const Req& req, Res& res) {
  std::string dir = folderFor(ctx, req.get_param_value("what"));
  if (dir.empty() || !isDir(dir)) return writeError(res, 404, "not found");
  std::string err = platform::openFolder(dir);
  if (!err.empty()) return writeError(res, 500, err);
  writeText(res, "ok");
}
