// /api/grave-save?id=…: the last save kept with a grave. PUT keeps the body
// for a grave the stored state holds, within the room all kept saves share;
// GET hands it back from its file; DELETE removes it when the grave is laid
// to rest.
#include "app/app.h"
#include "fs/read_only_file.h"
#include "http/file_body.h"
#include "state/grave_store.h"
#include "http/handlers.h"

void apiGraveSave(App& app, const Req& req, Res& res) {
  const std::string& m = req.method;
  if (m != "GET" && m != "PUT" && m != "DELETE") return writeError(res, 405, "GET, PUT or DELETE");
  std::string id = req.get_param_value("id");
  if (!graveIdOk(id)) return writeError(res, 400, "bad id");
  std::lock_guard lock(app.graveLock);
  if (m == "GET") {
    auto kept = ReadOnlyFile::open(graveSavePath(app.dataDir, id));
    if (!kept.ok()) return writeError(res, 404, "not found");
    res.status = 200;
    return sendWholeFile(res, kept.value, "application/octet-stream");
  }
  if (m == "DELETE") {
    if (std::string err = dropGraveSave(app.dataDir, id); !err.empty()) return writeError(res, 500, err);
    return writeText(res, "ok");
  }
  if (req.body.empty()) return writeError(res, 400, "bad data");
  if (!graveListed(app.dataDir, id)) return writeError(res, 404, "no such grave");
  if (std::string full = graveRoomFor(app.dataDir, id, req.body.size()); !full.empty())
    return writeError(res, 507, full);
  if (std::string err = keepGraveSave(app.dataDir, id, req.body); !err.empty()) return writeError(res, 500, err);
  writeText(res, "ok");
}
