#pragma once
// The reads the live reader is built on, over the game's memory
// (platform/game_memory.h): a block of bytes and one of the game's string
// objects. Everything above it is the same on every system.
#include <cstdint>
#include <string>

#include "live/bytes.h"
#include "platform/game_memory.h"
#include "util/result.h"

inline constexpr std::uint64_t kLowestAddress = 0x10000;
inline constexpr std::size_t kMaxString = 1024;

// n bytes at addr; addresses below 0x10000 are never read ("bad pointer").
Result<Bytes> mem(GameMemory& m, std::uint64_t addr, std::size_t n);
// An unsigned little-endian number of `width` bytes at addr.
Result<std::uint64_t> memNumber(GameMemory& m, std::uint64_t addr, int width);
// The text of the game string object at addr (at most 1,024 bytes).
Result<std::string> str(GameMemory& m, std::uint64_t addr);
