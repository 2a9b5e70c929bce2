// /api/ls: one folder under a root, entries sorted by name in byte order.
#include <algorithm>
#include <filesystem>

#include "fs/file_stamp.h"
#include "fs/os_error.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "fs/real_path.h"
#include "files/api.h"
#include "files/resolve.h"

namespace fs = std::filesystem;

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

  std::vector<ent> list;
  std::error_code ec;
  fs::directory_iterator it(toPath(path), ec);
  if (ec) return writeError(res, 404, osError("open", path, ec));
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // A link that leads out of the root (or nowhere) is not shown: it couldn't
    // be listed or read anyway. Nor is one back to this folder or above it,
    // which would make every walk of the tree endless.
    std::error_code linkErr;
    if (it->is_symlink(linkErr)) {
      std::string real = realPath(fromPath(it->path()));
      if (real.empty() || !within(dir.value.root, real, kNativeStyle) || within(real, path, kNativeStyle)) continue;
    }
    ent e;
    e.Name = fromPath(it->path().filename());
    std::error_code kindErr;
    e.Dir = it->is_directory(kindErr);
    if (!e.Dir) {
      if (auto st = fileStamp(fromPath(it->path())); st.ok()) {
        e.Size = int64_t(st.value.size);
        e.Mtime = st.value.mtimeMs;
      }
    }
    list.push_back(std::move(e));
  }
  if (ec) return writeError(res, 404, osError("readdir", path, ec));
  std::sort(list.begin(), list.end(), [](const ent& a, const ent& b) { return a.Name < b.Name; });

  Json out = Json::array();
  for (const auto& e : list) out.push_back(entJson(e));
  writeJSON(res, out);
}
