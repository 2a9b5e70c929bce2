// /api/state: the page's whole tracker state, stored as sent. The server hands
// on only bodies that arrived whole and within the route's limit.
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "http/file_body.h"
#include "state/api.h"
#include "state/state_store.h"

void getState(StateContext& ctx, const Req&, Res& res) {
  std::lock_guard lock(ctx.stateLock);
  // Sent from the file as the client reads: a POST meanwhile replaces the
  // file by renaming, so the copy opened here stays whole.
  auto stored = ReadOnlyFile::open(joinPath(ctx.dataDir, "tracker.json"));
  if (!stored.ok()) {
    res.status = 204;
    return;
  }
  res.status = 200;
  sendWholeFile(res, stored.value, "application/json");
}

void postState(StateContext& ctx, const Req& req, Res& res) {
  std::lock_guard lock(ctx.stateLock);
  if (!acceptableState(req.body)) return writeError(res, 400, "bad data");
  if (std::string err = storeState(ctx.dataDir, req.body, localDay(std::chrono::system_clock::now())); !err.empty())
    return writeError(res, 500, err);
  writeText(res, "ok");
}
