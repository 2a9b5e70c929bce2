#include "http/router.h"

#include "fs/path_clean.h"

namespace {
// A request path in clean form: rooted, cleaned lexically, and keeping a final
// "/", which on the web names another address than the path without it.
std::string cleanRequestPath(const std::string& p) {
  std::string clean = cleanFsPath("/" + p, PathStyle::Posix);
  if (clean != "/" && (p.ends_with("/") || p.ends_with("/.") || p.ends_with("/.."))) clean += "/";
  return clean;
}

bool takes(const Route& row, const std::string& method) {
  std::string_view m = row.method;
  return m == kAnyMethod || m == method || (method == "HEAD" && m == "GET");
}

// "POST only", "GET or POST", "GET, PUT or DELETE".
std::string methodsText(const std::vector<const Route*>& rows) {
  if (rows.size() == 1) return std::string(rows[0]->method) + " only";
  std::string text;
  for (size_t i = 0; i < rows.size(); i++) {
    if (i) text += i + 1 == rows.size() ? " or " : ", ";
    text += rows[i]->method;
  }
  return text;
}
}  // namespace

std::vector<const Route*> Router::rowsOf(const std::string& path) const {
  std::vector<const Route*> rows;
  for (const auto& row : table_)
    if (row.path == path) rows.push_back(&row);
  return rows.empty() && path != "/" ? rowsOf("/") : rows;
}

const Route* Router::find(const std::string& method, const std::string& path) const {
  for (const Route* row : rowsOf(path))
    if (takes(*row, method)) return row;
  return nullptr;
}

BodyRule Router::bodyRule(const std::string& method, const std::string& path) const {
  const Route* row = find(method, path);
  return row ? row->body : BodyRule{};
}

size_t Router::largestBody() const {
  size_t most = 0;
  for (const auto& row : table_) most = std::max(most, row.body.limit);
  return most;
}

void Router::dispatch(const Req& req, Res& res) const {
  std::string clean = cleanRequestPath(req.path);
  if (clean != req.path) {
    // Redirect instead of serving an unclean path raw; the query travels along.
    std::string loc = clean;
    auto q = req.target.find('?');
    if (q != std::string::npos) loc += req.target.substr(q);
    res.status = 301;
    res.set_header("Location", loc);
    res.set_content("<a href=\"" + loc + "\">Moved Permanently</a>.\n\n", "text/html; charset=utf-8");
    return;
  }
  const Route* row = find(req.method, req.path);
  if (!row) return writeError(res, 405, methodsText(rowsOf(req.path)));
  row->handler(req, res);
}
