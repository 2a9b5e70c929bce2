// /api/state/change: records put and removed, and the rest of the state when
// it changed, on the stamp the page last had (`StateChange`). A change made
// on another stamp writes nothing and gets 409 with the stored stamp: the
// page reads the state again and merges. The answer is {"stamp": <new stamp>}.
#include "app/app.h"
#include "http/handlers.h"
#include "state/state_change.h"
#include "state/state_store.h"

void apiStateChange(App& app, const Req& req, Res& res) {
  if (req.method != "POST") return writeError(res, 405, "POST only");
  auto change = parseChange(req.body);
  if (!change.ok()) return writeError(res, 400, change.err);
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(app.stateLock);
  if (std::string err = app.state.ensureOpen(app.dataDir, today); !err.empty()) return writeError(res, 500, err);
  auto applied = app.state.apply(change.value, today);
  if (!applied.ok()) return writeError(res, 500, applied.err);
  setHeader(res, "X-Stamp", std::to_string(applied.value.stamp));
  if (applied.value.stale) return writeError(res, 409, "changed since");
  writeJSON(res, Json{{"stamp", applied.value.stamp}});
}
