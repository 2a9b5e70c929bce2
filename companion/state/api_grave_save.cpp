// /api/grave-save?id=…: the last save kept with a grave. PUT keeps the body
// for a grave the stored state holds, within the room all kept saves share;
// GET hands it back from its file; DELETE removes it when the grave is laid
// to rest.
#include "fs/read_only_file.h"
#include "http/file_body.h"
#include "state/api.h"
#include "state/grave_store.h"
#include "state/state_store.h"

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
  auto kept = ReadOnlyFile::open(graveSavePath(ctx.dataDir, id));
  if (!kept.ok()) return writeError(res, 404, "not found");
  res.status = 200;
  sendWholeFile(res, kept.value, "application/octet-stream");
}

void putGraveSave(StateContext& ctx, const Req& req, Res& res) {
  std::string id = graveId(req, res);
  if (id.empty()) return;
  if (req.body.empty()) return writeError(res, 400, "bad data");
  bool listed = false;
  {
    std::lock_guard state(ctx.stateLock);
    listed = ctx.db.ensureOpen(ctx.dataDir, localDay(std::chrono::system_clock::now())).empty() && ctx.db.holdsGrave(id);
  }
  if (!listed) return writeError(res, 404, "no such grave");
  std::lock_guard lock(ctx.graveLock);
  if (std::string full = graveRoomFor(ctx.dataDir, id, req.body.size()); !full.empty())
    return writeError(res, 507, full);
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
