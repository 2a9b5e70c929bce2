#pragma once
// An address space in plain memory for unit tests and fuzzing: regions at
// chosen addresses, reads that fail outside them as the system's would, a
// count of reads, and errors that a test can make a read give.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "live/game_memory.h"
#include "live/world.h"

namespace testpe {

class FakeSpace : public Arena {
 public:
  // Places bytes at addr (a module image, or random memory).
  void map(std::uint64_t addr, Bytes bytes);
  std::uint64_t alloc(std::size_t n) override;
  void write(std::uint64_t addr, const void* src, std::size_t n) override;
  std::uint64_t unreadable() override { return 0x7E0000000000; }

  // Exactly n bytes from one region, else "pointer not readable"; `fault`,
  // when set, may give another error for a read first.
  std::string read(std::uint64_t addr, std::uint8_t* out, std::size_t n);

  long reads = 0;
  std::function<std::string(std::uint64_t addr, std::size_t n)> fault;

 private:
  std::map<std::uint64_t, Bytes> regions_;
  std::uint64_t next_ = 0x200000000;
};

// A view of a FakeSpace as the game's memory; the space outlives it.
class FakeMemory : public GameMemory {
 public:
  explicit FakeMemory(FakeSpace& s) : space_(s) {}
  std::string readInto(std::uint64_t addr, std::uint8_t* out, std::size_t n) override {
    return space_.read(addr, out, n);
  }

 private:
  FakeSpace& space_;
};

}  // namespace testpe
