// /api/open: shows the data, game or active save folder in the file manager,
// or says why it didn't.
#include "app/app.h"
#include "http/handlers.h"
#include "fs/paths.h"
#include "files/save_roots.h"
#include "platform/platform.h"

namespace {
std::string folderFor(App& app, const std::string& what) {
  if (what == "data") return app.dataDir;
  if (what == "game") return app.gameFound.get().path;
  if (what == "saves") {
    auto active = activeRoot(app.saveRootsFound.get(), app.config);
    return active ? active->Path : "";
  }
  return "";
}
}  // namespace

void apiOpen(App& app, const Req& req, Res& res) {
  if (req.method != "POST") return writeError(res, 405, "POST only");
  std::string dir = folderFor(app, req.get_param_value("what"));
  if (dir.empty() || !isDir(dir)) return writeError(res, 404, "not found");
  std::string err = platform::openFolder(dir);
  if (!err.empty()) return writeError(res, 500, err);
  writeText(res, "ok");
}
