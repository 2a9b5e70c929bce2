#include "files/readable.h"

#include <regex>

#include "files/resolve.h"

namespace {
// The files the page parses: saves, fog files, the database and the text,
// level and quest archives, the quest definitions, the shared stashes and
// the material storages.
const std::regex& readable() {
  static const std::regex pattern(
      R"((\.gdc|\.fow|\.arz|(^|[\\/])text_en\.arc|(^|[\\/])levels\.arc|(^|[\\/])quests\.arc|(^|[\\/])quests\.gdd|(^|[\\/])(transfer|reagents)\.gs[th])$)",
      std::regex::icase);
  return pattern;
}
}  // namespace

Result<std::string> readablePath(const std::string& path) {
  if (!std::regex_search(path, readable())) return Result<std::string>::fail("not allowed");
  return {path, ""};
}

Result<std::string> readablePath(FileRoots& roots, const std::string& root, const std::string& rel) {
  auto path = resolve(roots, root, rel);
  if (!path.ok()) return Result<std::string>::fail("not allowed");
  return readablePath(path.value);
}
