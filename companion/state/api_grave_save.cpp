// /api/grave-save?id=…: the last save kept with a grave. PUT keeps the body,
// GET hands it back, DELETE removes it when the grave is laid to rest.
#include "state/api.h"
#include "state/grave_store.h"

namespace {
// The grave's id, or "" after answering 400 "bad id".
std::string graveId(const Req& req, Res& res) {
  std::string id = req.get_param_value("id");
  if (graveIdOk(id)) return id;
  writeError(res, 400, "bad id");
  return "";
}
}  // namespace

void getGraveSave(StateContext& ctx, const Req& req, Res& res) {
  std::string id = graveId(req, res);
  if (id.empty()) return;
  std::lock_guard lock(ctx.graveLock);
  auto kept = readGraveSave(ctx.dataDir, id);
  if (!kept.ok()) return writeError(res, 404, "not found");
  res.status = 200;
  res.set_content(kept.value, "application/octet-stream");
}

void putGraveSave(StateContext& ctx, const Req& req, Res& res) {
  std::string id = graveId(req, res);
  if (id.empty()) return;
  std::lock_guard lock(ctx.graveLock);
  if (req.body.empty()) return writeError(res, 400, "bad data");
  if (std::string err = keepGraveSave(ctx.dataDir, id, req.body); !err.empty()) return writeError(res, 500, err);
  writeText(res, "ok");
}

void deleteGraveSave(StateContext& ctx, const Req& req, Res& res) {
  std::string id = graveId(req, res);
  if (id.empty()) return;
  std::lock_guard lock(ctx.graveLock);
  if (std::string err = dropGraveSave(ctx.dataDir, id); !err.empty()) return writeError(res, 500, err);
  writeText(res, "ok");
}
