#include "state/kept_backups.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "fs/paths.h"

namespace fs = std::filesystem;

namespace {
const std::regex kBackupName(R"(tracker-(\d{4}-\d{2}-\d{2})\.(db|json))");
}  // namespace

bool backupNameOk(const std::string& name) { return std::regex_match(name, kBackupName); }

std::vector<KeptBackup> keptBackups(const std::string& dataDir) {
  std::vector<KeptBackup> out;
  std::error_code ec;
  for (fs::directory_iterator it(toPath(joinPath(dataDir, "backups")), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = fromPath(it->path().filename());
    std::smatch m;
    std::error_code fileEc;
    if (!std::regex_match(name, m, kBackupName) || !it->is_regular_file(fileEc)) continue;
    auto size = it->file_size(fileEc);
    out.push_back({name, m[1].str(), fileEc ? 0 : static_cast<int64_t>(size)});
  }
  // ".db" sorts before ".json", and the database is the newer form of a day.
  std::sort(out.begin(), out.end(), [](const KeptBackup& a, const KeptBackup& b) {
    return a.day != b.day ? a.day > b.day : a.name < b.name;
  });
  return out;
}
