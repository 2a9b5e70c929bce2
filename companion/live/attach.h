#pragma once
// Attaching to the running game: find it, open it for reading, learn the
// layout of its objects from its module files (kept while the files are unchanged).
#include <functional>

#include "util/log.h"
#include "live/game_memory.h"
#include "live/layout.h"

// One attached game process; dropping it closes the process handle.
struct gdProc {
  std::uint32_t pid = 0;
  std::unique_ptr<GameMemory> h;
  std::uint64_t game = 0, engine = 0;
  gdLayout lay;
};

// Finds the first "Grim Dawn.exe" and opens it (platform::findGame in the
// companion, fakes in tests).
using GameFinder = std::function<Result<FoundGame>()>;

Result<gdProc> attachGD(const GameFinder& find, Log& log);
