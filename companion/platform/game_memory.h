#pragma once
// Read-only access to the running game's memory, as the operating system
// gives it (platform.h) and the tests' fakes imitate it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
