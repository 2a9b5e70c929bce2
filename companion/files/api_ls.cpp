// /api/ls: one folder under a root, entries sorted by name in byte order.
#include <algorithm>

#include "fs/dir_beneath.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "fs/real_path.h"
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
  const std::string& path = dir.value.path;

  // Listed through the folder opened beneath the root: a link swapped in
  // since the path was resolved is refused, never followed out.
  auto entries = listBeneath(dir.value.root, path);
  if (!entries.ok()) return writeError(res, 404, entries.err);
  std::vector<ent> list;
  for (DirEntry& d : entries.value) {
    std::string full = joinPath(path, d.name);
    // A link that leads out of the root (or nowhere) is not shown: it couldn't
    // be listed or read anyway. Nor is one back to this folder or above it,
    // which would make every walk of the tree endless. What it leads to is
    // looked at beneath the root too.
    if (d.link) {
      std::string real = realPath(full);
      if (real.empty() || !within(dir.value.root, real, kNativeStyle) || within(real, path, kNativeStyle)) continue;
      auto target = stampBeneath(dir.value.root, real);
      if (!target.ok()) continue;
      d.stamp = target.value;
    }
    ent e;
    e.Name = std::move(d.name);
    e.Dir = d.stamp.dir;
    if (!e.Dir) {
      e.Size = int64_t(d.stamp.size);
      e.Mtime = d.stamp.mtimeMs;
    }
    list.push_back(std::move(e));
  }
  std::sort(list.begin(), list.end(), [](const ent& a, const ent& b) { return a.Name < b.Name; });

  Json out = Json::array();
  for (const auto& e : list) out.push_back(entJson(e));
  writeJSON(res, out);
}
