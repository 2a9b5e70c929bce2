#include "live/layout_cache.h"

#include <mutex>
#include <optional>

#include "fs/file_stamp.h"
#include "live/learn_layout.h"

namespace {
struct ModuleFile {
  std::string path;
  std::uint64_t size = 0;
  std::int64_t mtimeMs = 0;
  bool operator==(const ModuleFile&) const = default;
};

std::optional<ModuleFile> moduleFile(const std::string& path) {
  auto st = fileStamp(path);
  if (!st.ok() || st.value.dir) return std::nullopt;
  return ModuleFile{path, st.value.size, st.value.mtimeMs};
}

// Learned at load addresses 0: the two root pointers are then the module
// offsets, and a process's own load addresses are added on each use.
struct Kept {
  ModuleFile game, engine;
  gdLayout learned;
};

std::mutex keptLock;
std::optional<Kept> kept;

Result<gdLayout> placed(gdLayout l, std::uint64_t gameBase, std::uint64_t engineBase) {
  l.gameEngine += gameBase;
  l.objMgrPtr += engineBase;
  return {l, ""};
}
}  // namespace

Result<gdLayout> learnLayoutCached(const std::string& gamePath, const std::string& enginePath, std::uint64_t gameBase,
                                   std::uint64_t engineBase) {
  if (gamePath.empty() || enginePath.empty()) return learnLayout(gamePath, enginePath, gameBase, engineBase);
  auto game = moduleFile(gamePath), engine = moduleFile(enginePath);
  std::lock_guard lock(keptLock);
  // A file replaced on disk while the game runs (an update) is gone from its
  // path, but the running image is still the one the layout was learned from.
  if (kept && (!game || !engine) && kept->game.path == gamePath && kept->engine.path == enginePath)
    return placed(kept->learned, gameBase, engineBase);
  if (!game || !engine) return learnLayout(gamePath, enginePath, gameBase, engineBase);
  if (!kept || kept->game != *game || kept->engine != *engine) {
    // Only a success is kept: a failure may be passing (a file being replaced).
    auto learned = learnLayout(gamePath, enginePath, 0, 0);
    if (!learned.ok()) return learned;
    kept = Kept{*game, *engine, learned.value};
  }
  return placed(kept->learned, gameBase, engineBase);
}
