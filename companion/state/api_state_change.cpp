// /api/state/change: records put and removed, and the rest of the state when
// it changed, on the stamp the page last had (`StateChange`). A change made
// on another stamp writes nothing and gets 409 with the stored stamp: the
// page reads the state again and merges. The answer is {"stamp": <new stamp>},
// with the stored state's tag in ETag, as GET /api/state gives it.
#include "state/api.h"
#include "state/state_change.h"
#include "state/state_store.h"

void postStateChange(StateContext& ctx, const Req& req, Res& res) {
  auto change = parseChange(req.body);
  if (!change.ok()) return writeError(res, 400, change.err);
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(ctx.stateLock);
  if (std::string err = ctx.db.ensureOpen(ctx.dataDir, today); !err.empty()) return writeError(res, 500, err);
  auto applied = ctx.db.apply(change.value, today);
  if (!applied.ok()) return writeError(res, 500, applied.err);
  setHeader(res, "X-Stamp", std::to_string(applied.value.stamp));
  setTag(ctx, res);
  if (applied.value.stale) return writeError(res, 409, "changed since");
  writeJSON(res, Json{{"stamp", applied.value.stamp}});
}
