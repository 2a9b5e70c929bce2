#pragma once
// Read-only access to the running game's memory, and the two reads the live
// reader is built on: a block of bytes and one of the game's string objects.
// The operating system's side (platform.h) and the tests' fakes implement
// GameMemory; everything above it is the same on every system.
#include <cstdint>
#include <memory>
#include <string>

#include "util/result.h"
#include "live/bytes.h"

class GameMemory {
 public:
  virtual ~GameMemory() = default;  // closes the process handle
  // Reads exactly n (at least 1) bytes at addr into out. Gives "" or one of
  // "pointer not readable", "Grim Dawn is not running", "read failed: %v".
  virtual std::string readInto(std::uint64_t addr, std::uint8_t* out, std::size_t n) = 0;
};

// What finding the game gives: its process, open for reading, and its two
// modules (load address 0 and an empty path while a module isn't loaded).
struct FoundGame {
  std::uint32_t pid = 0;
  std::uint64_t game = 0, engine = 0;
  std::string gamePath, enginePath;
  std::unique_ptr<GameMemory> memory;
};

inline constexpr std::uint64_t kLowestAddress = 0x10000;
inline constexpr std::size_t kMaxString = 1024;

// n bytes at addr; addresses below 0x10000 are never read ("bad pointer").
Result<Bytes> mem(GameMemory& m, std::uint64_t addr, std::size_t n);
// An unsigned little-endian number of `width` bytes at addr.
Result<std::uint64_t> memNumber(GameMemory& m, std::uint64_t addr, int width);
// The text of the game string object at addr (at most 1,024 bytes).
Result<std::string> str(GameMemory& m, std::uint64_t addr);
