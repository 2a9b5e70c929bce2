// /api/ls: one folder under a root, entries sorted by name in byte order.
#include "fs/dir_listing.h"
#include "files/api.h"
#include "files/resolve.h"

namespace {
struct ent {
  std::string Name;
  bool Dir = false;
  int64_t Size = 0;
  int64_t Mtime = 0;
};

Json entJson(const ent& e) {
  Json j = {{"name", e.Name}, {"dir", e.Dir}};
  if (e.Size) j["size"] = e.Size;
  if (e.Mtime) j["mtime"] = e.Mtime;
  return j;
}
}  // namespace

void apiLs(FilesContext& ctx, const Req& req, Res& res) {
  auto dir = locateRequest(ctx.roots, req, res);
  if (!dir.ok()) return writeError(res, 404, dir.err);
  auto entries = listInside(dir.value.root, dir.value.path);
  if (!entries.ok()) return writeError(res, 404, entries.err);
  Json out = Json::array();
  for (const ListedEntry& d : entries.value) {
    ent e;
    e.Name = d.name;
    e.Dir = d.stamp.dir;
    if (!e.Dir) {
      e.Size = int64_t(d.stamp.size);
      e.Mtime = d.stamp.mtimeMs;
    }
    out.push_back(entJson(e));
  }
  writeJSON(res, out);
}
