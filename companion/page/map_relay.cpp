#include "page/map_relay.h"

#include <mutex>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "page/site.h"
#include "platform/platform.h"
#include "util/text.h"
#include "util/version.h"

namespace fs = std::filesystem;

namespace {
constexpr MapFile kMapFiles[] = {
    {"data", "js/data.js"},
    {"en", "js/l10n/en.js"},
};

// Serialises /api/gt, fetch included: one request at a time touches the cache.
std::mutex mapDataLock;

// Fetches one file; the accepted body, or empty after logging why not.
std::string fetchMapFile(MapContext& ctx, const MapFile& f) {
  const std::string& base = ctx.mapBase;
  auto got = platform::httpGet(base + f.source,
                               {{"User-Agent", std::string("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Cairnkeeper/") + kVersion},
                                {"Referer", base}},
                               std::chrono::seconds(30), kMapBodyMax);
  if (!got.ok()) {
    ctx.log.line(format("grimtools %s: %s", f.name, got.err.c_str()));
    return "";
  }
  if (!mapBodyAccepted(got.value.status, got.value.body, got.value.cut)) {
    ctx.log.line(format("grimtools %s: HTTP %d", f.name, got.value.status));
    return "";
  }
  return std::move(got.value.body);
}
}  // namespace

const MapFile* mapFileFor(std::string_view name) {
  for (const auto& f : kMapFiles)
    if (name == f.name) return &f;
  return nullptr;
}

bool mapCopyFresh(fs::file_time_type written, fs::file_time_type now) { return now - written < kMapCopyLife; }

bool mapBodyAccepted(int status, std::string_view body, bool cut) {
  return !cut && status == 200 && body.size() > 10000 && body.substr(0, 2000).find("<html") == std::string_view::npos;
}

void apiGrimtools(MapContext& ctx, const Req& req, Res& res) {
  const MapFile* f = mapFileFor(req.get_param_value("f"));
  if (!f) return writeError(res, 404, "404 page not found");
  std::lock_guard lock(mapDataLock);
  const char* noCopy = "Couldn't get the Grimtools map data. Check your internet connection.";

  std::string dir = joinPath(ctx.dataDir, "grimtools");
  std::error_code ec;
  fs::create_directories(toPath(dir), ec);
  if (ec) return writeError(res, 502, noCopy);
  std::string path = joinPath(dir, std::string(f->name) + ".js");

  auto written = fs::last_write_time(toPath(path), ec);
  bool fresh = !ec && req.get_param_value("refresh").empty() && mapCopyFresh(written, fs::file_time_type::clock::now());
  if (!fresh) {
    std::string body = fetchMapFile(ctx, *f);
    if (!body.empty()) {
      // Served even if it can't be kept: the next request fetches again.
      std::string err = writeAtomic(path, body);
      if (!err.empty()) ctx.log.line(format("grimtools %s: %s", f->name, err.c_str()));
      res.set_content(std::move(body), "text/javascript; charset=utf-8");
      return;
    }
  }
  auto copy = readWholeFile(path);
  if (!copy.ok()) return writeError(res, 502, noCopy);
  res.set_content(std::move(copy.value), "text/javascript; charset=utf-8");
}
