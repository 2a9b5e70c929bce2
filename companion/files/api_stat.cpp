// /api/stat: the size and modification time of many readable files at once,
// so that the page asks once per check what changed and reads only that; and
// when asked, the save folder's tree too (files/save_tree), listed only when
// its stamp is not the one the page has.
#include "files/api.h"
#include "files/save_tree.h"
#include "fs/read_only_file.h"
#include "files/readable.h"
#include "files/resolve.h"

namespace {
// More than any save folder holds; a bound on the work one request can ask for.
constexpr size_t kMaxPaths = 10000;

// A file's stamp as /api/read would report it, or null for a file it would
// refuse or can't open.
Json stampOf(FileRoots& roots, const std::string& root, const std::string& rel) {
  auto located = locate(roots, root, rel);
  if (!located.ok() || !readablePath(located.value.path).ok()) return nullptr;
  // Opened beneath the root, as /api/read does: a link swapped in since the
  // path was resolved can't lead out.
  auto file = ReadOnlyFile::openBeneath(located.value.root, located.value.path);
  if (!file.ok()) return nullptr;
  const FileStamp& st = file.value->stamp();
  return {{"size", st.size}, {"mtime", st.mtimeMs}};
}

// The tree beneath `root`'s folder: its stamp, and what it holds unless the
// page has that stamp already. Without the folder, an empty tree without a
// stamp, which every request lists again.
Json treeOf(const Result<Located>& top, const std::string& known) {
  SaveTree tree = top.ok() ? saveTree(top.value.root) : SaveTree{};
  Json out = {{"tree", tree.stamp}};
  if (!tree.stamp.empty() && tree.stamp == known) return out;
  Json files = Json::array();
  for (const TreeFile& f : tree.files) files.push_back({{"p", f.path}, {"size", f.size}, {"mtime", f.mtimeMs}});
  out["files"] = std::move(files);
  out["played"] = tree.played;
  return out;
}
}  // namespace

// Body: {"root": "saves", "p": [relative paths]}. Reply: one entry per path,
// in order (see stampOf). With "tree" in the body (the stamp of the tree the
// page last had, "" for none), the reply is {"stamps": those entries, "tree":
// the tree's stamp}, with "files" ([{"p", "size", "mtime"}]) and "played"
// ({folder: [difficulties]}) when the stamp differs from the page's.
void apiStat(FilesContext& ctx, const Req& req, Res& res) {
  auto parsed = bodyJSON(req);
  if (!parsed || !parsed->is_object()) return writeError(res, 400, "bad request");
  const Json& body = *parsed;
  auto root = body.find("root");
  auto paths = body.find("p");
  if (root == body.end() || !root->is_string() || paths == body.end() || !paths->is_array() || paths->size() > kMaxPaths)
    return writeError(res, 400, "bad request");
  for (const auto& p : *paths)
    if (!p.is_string()) return writeError(res, 400, "bad request");
  auto tree = body.find("tree");
  if (tree != body.end() && !tree->is_string()) return writeError(res, 400, "bad request");

  // Like /api/read, a reply about the saves names the folder in use.
  auto top = locate(ctx.roots, root->get<std::string>(), "");
  if (top.ok() && !top.value.saveRoot.empty()) setHeader(res, "X-Save-Root", top.value.saveRoot);
  Json stamps = Json::array();
  for (const auto& p : *paths) stamps.push_back(stampOf(ctx.roots, root->get<std::string>(), p.get<std::string>()));
  if (tree == body.end()) return writeJSON(res, stamps);
  Json out = treeOf(top, tree->get<std::string>());
  out["stamps"] = std::move(stamps);
  writeJSON(res, out);
}
