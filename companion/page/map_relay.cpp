#include "page/map_relay.h"

#include <mutex>

#include "fs/atomic_write.h"
#include "fs/file_stamp.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "http/reply.h"
#include "page/map_model.h"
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

namespace {
const char* const kNoCopy = "Couldn't get the Grimtools map data. Check your internet connection.";

// A script's copy, fetched first unless it is fresh: the fetched body when
// one was accepted (kept, or logged when it couldn't be), else empty and the
// copy on disk, whatever its age, is the one to read.
std::string fetchUnlessFresh(MapContext& ctx, const MapFile& f, const std::string& path, bool refresh) {
  std::error_code ec;
  auto written = fs::last_write_time(toPath(path), ec);
  if (!ec && !refresh && mapCopyFresh(written, fs::file_time_type::clock::now())) return "";
  std::string body = fetchMapFile(ctx, f);
  if (body.empty()) return "";
  // Served even if it can't be kept: the next request fetches again.
  std::string err = writeAtomic(path, body);
  if (!err.empty()) ctx.log.line(format("grimtools %s: %s", f.name, err.c_str()));
  return body;
}

// The compact form of both copies (map_model.h), cut again only when a copy
// changed since it was kept, and always from the copies as they are on disk,
// which its stamp names; copies that can't be carried in it are answered
// 422 with the reason, and the page reads the scripts themselves.
void serveModel(MapContext& ctx, const std::string& dir, bool refresh, Res& res) {
  std::string copies[2];
  std::string from;
  for (int i = 0; i < 2; i++) {
    copies[i] = joinPath(dir, std::string(kMapFiles[i].name) + ".js");
    fetchUnlessFresh(ctx, kMapFiles[i], copies[i], refresh);
    auto stamp = fileStamp(copies[i]);
    if (!stamp.ok()) return writeError(res, 502, kNoCopy);
    from += format("%s%llu:%lld", i ? "/" : "", static_cast<unsigned long long>(stamp.value.size),
                   static_cast<long long>(stamp.value.mtimeMs));
  }
  // The page keeps the model it built while the tag is the same.
  auto serve = [&](std::string model) {
    setHeader(res, "ETag", "\"" + from + "\"");
    res.set_content(std::move(model), "application/octet-stream");
  };
  std::string path = joinPath(dir, "model.bin");
  auto kept = readWholeFile(path);
  if (kept.ok() && mapModelFrom(kept.value, from)) return serve(std::move(kept.value));
  auto data = readWholeFile(copies[0]);
  auto en = readWholeFile(copies[1]);
  if (!data.ok() || !en.ok()) return writeError(res, 502, kNoCopy);
  auto model = mapModel(data.value, en.value, from);
  if (!model.ok()) {
    ctx.log.line("grimtools model: " + model.err);
    return writeError(res, 422, model.err);
  }
  std::string err = writeAtomic(path, model.value);
  if (!err.empty()) ctx.log.line("grimtools model: " + err);
  serve(std::move(model.value));
}
}  // namespace

void apiGrimtools(MapContext& ctx, const Req& req, Res& res) {
  std::string name = req.get_param_value("f");
  const MapFile* f = mapFileFor(name);
  if (!f && name != "model") return writeError(res, 404, "404 page not found");
  std::lock_guard lock(mapDataLock);
  bool refresh = !req.get_param_value("refresh").empty();

  std::string dir = joinPath(ctx.dataDir, "grimtools");
  std::error_code ec;
  fs::create_directories(toPath(dir), ec);
  if (ec) return writeError(res, 502, kNoCopy);
  if (!f) return serveModel(ctx, dir, refresh, res);
  std::string path = joinPath(dir, std::string(f->name) + ".js");
  std::string body = fetchUnlessFresh(ctx, *f, path, refresh);
  if (!body.empty()) return res.set_content(std::move(body), "text/javascript; charset=utf-8");
  auto copy = readWholeFile(path);
  if (!copy.ok()) return writeError(res, 502, kNoCopy);
  res.set_content(std::move(copy.value), "text/javascript; charset=utf-8");
}
