#include "files/readable.h"

#include <regex>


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
