#pragma once
// The game's object graph as the location query walks it, built into any
// address space that can allocate and write (the tests' fake memory, or the
// fake game process's own heap): game engine, player manager with its virtual
// table and getter, object map with buckets and nodes, the player's entity
// with parents, coordinates and a region with its name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "live/bytes.h"
#include "live/layout.h"

namespace testpe {

class Arena {
 public:
  virtual ~Arena() = default;
  // n zeroed bytes, 16-byte aligned, readable by the reader.
  virtual std::uint64_t alloc(std::size_t n) = 0;
  virtual void write(std::uint64_t addr, const void* src, std::size_t n) = 0;
  // An address whose reading fails.
  virtual std::uint64_t unreadable() = 0;

  void put64(std::uint64_t addr, std::uint64_t v) { write(addr, &v, 8); }
  void put32(std::uint64_t addr, std::uint32_t v) { write(addr, &v, 4); }
};

enum class GameState { menu, noCharacter, loading, playing, unreadable };

struct WorldSpec {
  std::string region = "levels/world001.map";
  std::array<float, 3> pos = {1234.5f, -17.25f, 0.1f};
  std::uint32_t playerId = 0x2A51;
  int parents = 1;          // entities the player rides on; the outermost holds the coordinates
  int sameBucket = 2;       // other objects in the player's bucket, listed before it
  std::uint64_t mask = 15;  // the bucket mask (buckets - 1)
  std::vector<std::uint32_t> others;  // more objects, each in the bucket its id hashes to
  Bytes getter;             // the player getter's code; empty: lea rax, [rcx + 0x60]; ret
};

class World {
 public:
  // l holds the two root pointers' addresses (writable through the arena).
  World(Arena& arena, const gdLayout& l, WorldSpec spec = {});
  void set(GameState s);
  // The player walks into another region or to another position.
  void moveTo(const std::string& region, std::array<float, 3> pos);

  // A string object at addr holding text (in place below 16 bytes).
  void putString(std::uint64_t addr, const std::string& text);

  Arena& arena;
  gdLayout lay;
  WorldSpec spec;
  std::uint64_t engine = 0, playerMgr = 0, vtable = 0, getter = 0;
  std::uint64_t objMgr = 0, buckets = 0, endNode = 0;
  std::vector<std::uint64_t> nodes;     // in list order
  std::vector<std::uint64_t> entities;  // the player first, then its parents
  std::uint64_t region = 0;

 private:
  std::uint64_t entity(std::uint64_t parent);
  void buildMap();
};

// Ids other than `id` whose hash lands in the same bucket, the smallest first.
std::vector<std::uint32_t> idsInBucketOf(std::uint32_t id, std::uint64_t mask, int count);

}  // namespace testpe
