#include "state/state_store.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "fs/paths.h"
#include "util/text.h"
#include "platform/local_time.h"

namespace fs = std::filesystem;

std::string localDay(std::chrono::system_clock::time_point t) {
  std::tm tm = platform::localTime(std::chrono::system_clock::to_time_t(t));
  return format("%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The JSON reader takes a NUL for the end of its input, so "{}" and a NUL with
// anything after it would pass; JSON text never holds one.
bool acceptableState(std::string_view body) {
  return trimSpace(body).size() >= 2 && body.find('\0') == std::string_view::npos && nlohmann::json::accept(body);
}

void pruneBackups(const std::string& dir, int keep) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = fromPath(it->path().filename());
    if (name.rfind("tracker-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i + keep < names.size(); i++) fs::remove(toPath(joinPath(dir, names[i])), ec);
}
