#include "core/resolve.h"

#include <algorithm>

#include "core/app.h"
#include "core/game_dir.h"
#include "core/save_roots.h"

namespace {
// Whether the cleaned `path` is the cleaned `base` or lies below it.
bool within(const std::string& base, const std::string& path, PathStyle style) {
  if (path == base || base == ".") return true;
  std::string prefix = base.back() == separator(style) ? base : base + separator(style);
  return path.rfind(prefix, 0) == 0;
}
}  // namespace

Result<std::string> resolveUnder(const std::string& base, const std::string& rel, PathStyle style) {
  // A NUL would cut the path short where the system reads it, after the
  // file-kind check has seen the whole text.
  if (rel.find('\0') != std::string::npos) return Result<std::string>::fail("bad path");
  std::string slashed = "/" + rel;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // Any ".." is refused as given, before cleaning could fold a climb away.
  if (slashed.find("..") != std::string::npos) return Result<std::string>::fail("bad path");
  std::string clean = cleanFsPath(slashed, PathStyle::Posix);
  std::string inner = clean.substr(1);
  std::replace(inner.begin(), inner.end(), '/', separator(style));
  std::string joined = joinFs(base, inner, style);
  if (!within(cleanFsPath(base, style), joined, style)) return Result<std::string>::fail("bad path");
  return {joined, ""};
}

Result<std::string> resolve(App& app, const std::string& root, const std::string& rel, std::string* saveRootId) {
  std::string base;
  if (root == "game") {
    GameDir g = gameDir(app.config);
    if (!g.found) return Result<std::string>::fail("Grim Dawn install not found");
    base = g.path;
  } else if (root == "saves") {
    auto active = activeRoot(saveRoots(app.patterns.saveSkip), app.config);
    if (!active) return Result<std::string>::fail("no Grim Dawn save folder found");
    base = active->Path;
    if (saveRootId) *saveRootId = active->ID;
  } else {
    return Result<std::string>::fail("unknown root");
  }
  return resolveUnder(base, rel, kNativeStyle);
}

Result<std::string> resolveRequest(App& app, const Req& req, Res& res) {
  std::string saveRootId;
  auto path = resolve(app, req.get_param_value("root"), req.get_param_value("p"), &saveRootId);
  if (!saveRootId.empty()) setHeader(res, "X-Save-Root", saveRootId);
  return path;
}
