#include "fs/dir_listing.h"

#include <algorithm>

#include "fs/dir_beneath.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "fs/real_path.h"

Result<std::vector<ListedEntry>> listInside(const std::string& root, const std::string& dir) {
  using R = Result<std::vector<ListedEntry>>;
  // Listed through the folder opened beneath the root: a link swapped in
  // since the path was resolved is refused, never followed out.
  auto entries = listBeneath(root, dir);
  if (!entries.ok()) return R::fail(entries.err);
  std::vector<ListedEntry> out;
  for (DirEntry& d : entries.value) {
    ListedEntry e{std::move(d.name), "", d.stamp};
    e.path = joinPath(dir, e.name);
    // What a link leads to is looked at beneath the root too.
    if (d.link) {
      std::string real = realPath(e.path);
      if (real.empty() || !within(root, real, kNativeStyle) || within(real, dir, kNativeStyle)) continue;
      auto target = stampBeneath(root, real);
      if (!target.ok()) continue;
      e.path = std::move(real);
      e.stamp = target.value;
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
  return {out, ""};
}
