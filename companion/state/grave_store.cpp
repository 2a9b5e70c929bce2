#include "state/grave_store.h"

#include <filesystem>

#include "fs/atomic_write.h"
#include "fs/os_error.h"
#include "fs/paths.h"
#include "util/text.h"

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

std::string graveRoomFor(const std::string& dataDir, const std::string& id, uint64_t size) {
  std::string own = id + ".gdc";
  uint64_t used = 0;
  std::error_code ec;
  for (fs::directory_iterator it(toPath(joinPath(dataDir, "graves")), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeErr;
    if (fromPath(it->path().filename()) == own || !it->is_regular_file(sizeErr)) continue;
    uint64_t n = it->file_size(sizeErr);
    if (!sizeErr) used += n;
  }
  if (used + size <= kGraveSavesTotal) return "";
  return format("The Hall's kept saves have used their %d MiB: lay some graves to rest to make room.",
                int(kGraveSavesTotal >> 20));
}

std::string dropGraveSave(const std::string& dataDir, const std::string& id) {
  std::string file = graveSavePath(dataDir, id);
  std::error_code ec;
  fs::remove(toPath(file), ec);
  return ec ? osError("remove", file, ec) : "";
}
