#include "files/resolve.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "files/file_roots.h"
#include "files/game_dir.h"
#include "fs/paths.h"
#include "files/save_roots.h"
#include "fs/real_path.h"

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

namespace {
// How old the discovered roots may be: as kept, remade after a miss (unless
// just made), or remade now.
enum class Lookup { Kept, AfterMiss, Fresh };

template <class T>
T found(Cached<T>& c, Lookup how) {
  switch (how) {
    case Lookup::Kept: return c.get();
    case Lookup::AfterMiss: return c.afterMiss();
    case Lookup::Fresh: break;
  }
  return c.fresh();
}

// The root's folder; for "saves" also the ID of the save folder in use.
Result<Located> rootFolder(FileRoots& roots, const std::string& root, Lookup how) {
  if (root == "game") {
    GameDir g = found(roots.game, how);
    if (!g.found) return Result<Located>::fail("Grim Dawn install not found");
    return {{g.path, g.path, ""}, ""};
  }
  if (root == "saves") {
    auto active = activeRoot(found(roots.saves, how), roots.choice().saveRoot);
    if (!active) return Result<Located>::fail("no Grim Dawn save folder found");
    return {{active->Path, active->Path, active->ID}, ""};
  }
  return Result<Located>::fail("unknown root");
}

// One try; `retry` says how to look again when the kept roots may be out of
// date: none found, a root gone, or the path not there.
Result<Located> locateWith(FileRoots& roots, const std::string& root, const std::string& rel, Lookup how,
                           std::optional<Lookup>& retry) {
  auto base = rootFolder(roots, root, how);
  if (!base.ok()) {
    if (base.err != "unknown root") retry = Lookup::Fresh;
    return Result<Located>::fail(base.err);
  }
  const std::string& id = base.value.saveRoot;
  auto joined = resolveUnder(base.value.path, rel, kNativeStyle);
  if (!joined.ok()) return Result<Located>::fail(joined.err);
  std::string realBase = realPath(base.value.path);
  if (realBase.empty()) {
    retry = Lookup::Fresh;
    return {{joined.value, base.value.path, id}, ""};  // the root itself is gone: opening it says so
  }
  // The text stays inside; links must too, and the file-kind check must see
  // what a link leads to, not its name.
  std::string real = realPath(joined.value);
  if (!real.empty()) {
    if (!within(realBase, real, kNativeStyle)) return Result<Located>::fail("bad path");
    return {{real, realBase, id}, ""};
  }
  retry = Lookup::AfterMiss;
  // Not there: the nearest folder above that is must lie inside, so that a
  // missing name behind a link out tells nothing about the outside.
  for (auto up = toPath(joined.value).parent_path(); !up.empty(); up = up.parent_path()) {
    if (std::string r = realPath(fromPath(up)); !r.empty()) {
      if (!within(realBase, r, kNativeStyle)) return Result<Located>::fail("bad path");
      break;
    }
    if (up == up.parent_path()) break;
  }
  return {{joined.value, realBase, id}, ""};
}
}  // namespace

Result<Located> locate(FileRoots& roots, const std::string& root, const std::string& rel) {
  std::optional<Lookup> retry;
  auto first = locateWith(roots, root, rel, Lookup::Kept, retry);
  if (!retry) return first;
  std::optional<Lookup> again;
  return locateWith(roots, root, rel, *retry, again);
}

Result<std::string> resolve(FileRoots& roots, const std::string& root, const std::string& rel) {
  auto r = locate(roots, root, rel);
  return {r.value.path, r.err};
}

Result<Located> locateRequest(FileRoots& roots, const Req& req, Res& res) {
  auto r = locate(roots, req.get_param_value("root"), req.get_param_value("p"));
  if (!r.value.saveRoot.empty()) setHeader(res, "X-Save-Root", r.value.saveRoot);
  return r;
}
