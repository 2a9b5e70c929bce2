// /api/backups: the daily backups of the stored state, newest first, as
// [{"name", "day", "size"}]; /api/backup?name=…: one of them as the state
// document it holds, for the page to restore the way it restores a backup
// file. A database backup is read where it lies, never changed.
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "http/file_body.h"
#include "state/api.h"
#include "state/kept_backups.h"
#include "state/send_state.h"

void getBackups(StateContext& ctx, const Req&, Res& res) {
  Json list = Json::array();
  for (const auto& b : keptBackups(ctx.dataDir)) list.push_back({{"name", b.name}, {"day", b.day}, {"size", b.size}});
  writeJSON(res, list);
}

void getBackup(StateContext& ctx, const Req& req, Res& res) {
  std::string name = req.get_param_value("name");
  if (!backupNameOk(name)) return writeError(res, 400, "bad name");
  std::string path = joinPath(joinPath(ctx.dataDir, "backups"), name);
  if (!isFile(path)) return writeError(res, 404, "not found");
  if (name.ends_with(".json")) {
    auto file = ReadOnlyFile::open(path);
    if (!file.ok()) return writeError(res, 500, file.err);
    res.status = 200;
    return sendWholeFile(res, file.value, "application/json");
  }
  auto reader = StateReader::open(path);
  if (!reader.ok()) return writeError(res, 500, reader.err);
  if (!reader.value->any()) return writeError(res, 404, "that backup holds no state");
  sendState(res, std::move(reader.value));
}
