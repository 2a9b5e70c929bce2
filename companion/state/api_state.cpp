// /api/state: the page's whole tracker state, the document as the page last
// sent it or as its changes left it (`StateDb`, read by `StateReader`).
// Every reply carries the stored stamp in X-Stamp, the base for the next
// change. A page that holds the state of a stamp asks with If-None-Match:
// "<stamp>", and while that is still the stored one it gets a 304 without the
// document. The server hands on only bodies that arrived whole and within the
// route's limit.
#include "fs/paths.h"
#include "http/entity_tag.h"
#include "state/api.h"
#include "state/send_state.h"
#include "state/state_store.h"

void getState(StateContext& ctx, const Req& req, Res& res) {
  std::string today = localDay(std::chrono::system_clock::now());
  {
    std::lock_guard lock(ctx.stateLock);
    if (std::string err = ctx.db.ensureOpen(ctx.dataDir, today); !err.empty()) return writeError(res, 500, err);
    auto reader = StateReader::open(joinPath(ctx.dataDir, "tracker.db"));
    if (!reader.ok()) return writeError(res, 500, reader.err);
    std::string stamp = std::to_string(reader.value->stamp());
    setHeader(res, "X-Stamp", stamp);
    if (reader.value->any() && tagMatches(req.get_header_value("If-None-Match"), '"' + stamp + '"')) {
      res.status = 304;
      return;
    }
    // Sent as the client reads, from a read of its own: writes go on meanwhile.
    if (reader.value->any()) return sendState(res, std::move(reader.value));
    // Nothing stored, or an older version's file that is no state, as it is.
    auto stored = ctx.db.read();
    if (!stored.ok()) return writeError(res, 500, stored.err);
    if (stored.value.any) {
      res.status = 200;
      return res.set_content(std::move(stored.value.doc), "application/json");
    }
  }
  res.status = 204;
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
