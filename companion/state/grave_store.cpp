#include "state/grave_store.h"

#include <filesystem>

#include "fs/atomic_write.h"
#include "fs/os_error.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"

namespace fs = std::filesystem;

bool graveIdOk(std::string_view id) {
  if (id.empty() || id.size() > 16) return false;
  for (char ch : id)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z'))) return false;
  return true;
}

std::string graveSavePath(const std::string& dataDir, const std::string& id) {
  return joinPath(joinPath(dataDir, "graves"), id + ".gdc");
}

std::string keepGraveSave(const std::string& dataDir, const std::string& id, std::string_view bytes) {
  std::string dir = joinPath(dataDir, "graves");
  std::error_code ec;
  fs::create_directories(toPath(dir), ec);
  if (ec) return osError("mkdir", dir, ec);
  return writeAtomic(graveSavePath(dataDir, id), bytes);
}

Result<std::string> readGraveSave(const std::string& dataDir, const std::string& id) {
  return readWholeFile(graveSavePath(dataDir, id));
}

std::string dropGraveSave(const std::string& dataDir, const std::string& id) {
  std::string file = graveSavePath(dataDir, id);
  std::error_code ec;
  fs::remove(toPath(file), ec);
  return ec ? osError("remove", file, ec) : "";
}
