// /api/state: the page's whole tracker state, the document as the page last
// sent it or as its changes left it (`StateDb`). Every reply carries the
// stored stamp in X-Stamp, the base for the next change. The server hands on
// only bodies that arrived whole and within the route's limit.
#include "app/app.h"
#include "http/handlers.h"
#include "state/state_store.h"

void apiState(App& app, const Req& req, Res& res) {
  if (req.method != "GET" && req.method != "POST") return writeError(res, 405, "GET or POST");
  if (req.method == "POST" && !acceptableState(req.body)) return writeError(res, 400, "bad data");
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(app.stateLock);
  if (std::string err = app.state.ensureOpen(app.dataDir, today); !err.empty()) return writeError(res, 500, err);
  if (req.method == "GET") {
    auto stored = app.state.read();
    if (!stored.ok()) return writeError(res, 500, stored.err);
    setHeader(res, "X-Stamp", std::to_string(stored.value.stamp));
    if (!stored.value.any) {
      res.status = 204;
      return;
    }
    res.status = 200;
    return res.set_content(std::move(stored.value.doc), "application/json");
  }
  auto stamp = app.state.storeWhole(req.body, today);
  if (!stamp.ok()) return writeError(res, 500, stamp.err);
  setHeader(res, "X-Stamp", std::to_string(stamp.value));
  writeText(res, "ok");
}
