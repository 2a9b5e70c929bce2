// /api/state: the page's whole tracker state, the document as the page last
// sent it or as its changes left it (`StateDb`). Every reply carries the
// stored stamp in X-Stamp, the base for the next change. The server hands on
// only bodies that arrived whole and within the route's limit.
#include "state/api.h"
#include "state/state_store.h"

void getState(StateContext& ctx, const Req&, Res& res) {
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(ctx.stateLock);
  if (std::string err = ctx.db.ensureOpen(ctx.dataDir, today); !err.empty()) return writeError(res, 500, err);
  auto stored = ctx.db.read();
  if (!stored.ok()) return writeError(res, 500, stored.err);
  setHeader(res, "X-Stamp", std::to_string(stored.value.stamp));
  if (!stored.value.any) {
    res.status = 204;
    return;
  }
  res.status = 200;
  res.set_content(std::move(stored.value.doc), "application/json");
}

void postState(StateContext& ctx, const Req& req, Res& res) {
  if (!acceptableState(req.body)) return writeError(res, 400, "bad data");
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(ctx.stateLock);
  if (std::string err = ctx.db.ensureOpen(ctx.dataDir, today); !err.empty()) return writeError(res, 500, err);
  auto stamp = ctx.db.storeWhole(req.body, today);
  if (!stamp.ok()) return writeError(res, 500, stamp.err);
  setHeader(res, "X-Stamp", std::to_string(stamp.value));
  writeText(res, "ok");
}
