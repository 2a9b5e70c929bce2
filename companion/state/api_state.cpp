// /api/state: the page's whole tracker state, the document as the page last
// sent it or as its changes left it (`StateDb`, read by `StateReader`).
// Every reply carries the stored stamp in X-Stamp, the base for the next
// change, and, once a state is stored, its tag in ETag (`StateDb::tag`): a
// page that holds the state of a tag asks with it in If-None-Match, and while
// that state is still the stored one it gets a 304 without the document. The
// server hands on only bodies that arrived whole and within the route's
// limit.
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
    auto tag = ctx.db.tag();  // of the state the reader holds: no write comes between, under the lock
    if (!tag.ok()) return writeError(res, 500, tag.err);
    setHeader(res, "X-Stamp", std::to_string(reader.value->stamp()));
    if (reader.value->any()) {
      setHeader(res, "ETag", tag.value);
      if (tagMatches(req.get_header_value("If-None-Match"), tag.value)) {
        res.status = 304;
        return;
      }
      // Sent as the client reads, from a read of its own: writes go on meanwhile.
      return sendState(res, std::move(reader.value));
    }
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

void setTag(StateContext& ctx, Res& res) {
  auto tag = ctx.db.tag();
  if (tag.ok() && !tag.value.empty()) setHeader(res, "ETag", tag.value);
}

void postState(StateContext& ctx, const Req& req, Res& res) {
  if (!acceptableState(req.body)) return writeError(res, 400, "bad data");
  std::string today = localDay(std::chrono::system_clock::now());
  std::lock_guard lock(ctx.stateLock);
  if (std::string err = ctx.db.ensureOpen(ctx.dataDir, today); !err.empty()) return writeError(res, 500, err);
  auto stamp = ctx.db.storeWhole(req.body, today);
  if (!stamp.ok()) return writeError(res, 500, stamp.err);
  setHeader(res, "X-Stamp", std::to_string(stamp.value));
  setTag(ctx, res);
  writeText(res, "ok");
}
