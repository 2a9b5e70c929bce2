// /api/stat: the size and modification time of many readable files at once,
// so that the page asks once per check what changed and reads only that.
#include "files/api.h"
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
}  // namespace

// Body: {"root": "saves", "p": [relative paths]}. Reply: one entry per path,
// in order (see stampOf).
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

  // Like /api/read, a reply about the saves names the folder in use.
  if (auto saves = locate(ctx.roots, root->get<std::string>(), ""); saves.ok() && !saves.value.saveRoot.empty())
    setHeader(res, "X-Save-Root", saves.value.saveRoot);
  Json out = Json::array();
  for (const auto& p : *paths) out.push_back(stampOf(ctx.roots, root->get<std::string>(), p.get<std::string>()));
  writeJSON(res, out);
}
