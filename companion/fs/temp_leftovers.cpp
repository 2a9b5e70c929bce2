#include "fs/temp_leftovers.h"

#include <filesystem>

#include "fs/paths.h"

namespace fs = std::filesystem;

void removeTempLeftovers(const std::string& dir, std::chrono::seconds age) {
  std::error_code ec;
  auto before = fs::file_time_type::clock::now() - age;
  for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->path().extension() != ".tmp" || !it->is_regular_file(e)) continue;
    auto written = it->last_write_time(e);
    if (!e && written < before) fs::remove(it->path(), e);
  }
}
