// /api/state: the page's whole tracker state, stored as sent. The server hands
// on only bodies that arrived whole and within the route's limit.
#include "app/app.h"
#include "http/file_body.h"
#include "http/handlers.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "state/state_store.h"

void apiState(App& app, const Req& req, Res& res) {
  std::lock_guard lock(app.stateLock);
  if (req.method == "GET") {
    // Sent from the file as the client reads: a POST meanwhile replaces the
    // file by renaming, so the copy opened here stays whole.
    auto stored = ReadOnlyFile::open(joinPath(app.dataDir, "tracker.json"));
    if (!stored.ok()) {
      res.status = 204;
      return;
    }
    res.status = 200;
    return sendWholeFile(res, stored.value, "application/json");
  }
  if (req.method != "POST") return writeError(res, 405, "GET or POST");
  if (!acceptableState(req.body)) return writeError(res, 400, "bad data");
  if (std::string err = storeState(app.dataDir, req.body, localDay(std::chrono::system_clock::now())); !err.empty())
    return writeError(res, 500, err);
  writeText(res, "ok");
}
