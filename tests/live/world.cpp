#include "live/world.h"

#include <algorithm>
#include <map>

#include "live/walk.h"

namespace testpe {

namespace {
constexpr std::uint32_t kGetterResult = 0x60;  // where the default getter's result lies in the manager
constexpr std::size_t kNode = 32, kBucket = 16;
}  // namespace

std::vector<std::uint32_t> idsInBucketOf(std::uint32_t id, std::uint64_t mask, int count) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t c = 1; int(out.size()) < count; c++)
    if (c != id && (idHash(c) & mask) == (idHash(id) & mask)) out.push_back(c);
  return out;
}

World::World(Arena& a, const gdLayout& l, WorldSpec s) : arena(a), lay(l), spec(std::move(s)) {
  engine = arena.alloc(lay.playerMgrOff + 8);
  playerMgr = arena.alloc(kGetterResult + std::max<std::uint32_t>(lay.playerIDOff + 4, 48));
  vtable = arena.alloc(lay.playerVSlot + 8);
  getter = arena.alloc(16);
  Bytes code = spec.getter;
  if (code.empty()) code = {0x48, 0x8D, 0x81, kGetterResult, 0, 0, 0, 0xC3};
  code.resize(16, 0xCC);
  arena.write(getter, code.data(), code.size());
  arena.put64(vtable + lay.playerVSlot, getter);
  arena.put32(playerMgr + kGetterResult + lay.playerIDOff, spec.playerId);

  region = arena.alloc(lay.nameOff + 32);
  // Built from the outermost entity inwards; kept with the player first.
  for (int i = 0; i <= spec.parents; i++) {
    entities.insert(entities.begin(), arena.alloc(std::max(lay.coordsOff + 20, lay.parentOff + 8)));
    arena.put64(entities.front() + lay.parentOff, i ? entities[1] : 0);
  }
  // Only the entity the reader stops at carries the chosen position.
  for (std::size_t i = 0; i < entities.size(); i++) {
    for (int k = 0; k < 3; k++) {
      float f = -float(i + 1);
      arena.write(entities[i] + lay.coordsOff + 8 + 4 * std::uint64_t(k), &f, 4);
    }
  }
  moveTo(spec.region, spec.pos);
  buildMap();
  set(GameState::playing);
}

void World::moveTo(const std::string& name, std::array<float, 3> pos) {
  spec.region = name;
  spec.pos = pos;
  putString(region + lay.nameOff, name);
  std::uint64_t holder = entities[std::size_t(std::min(spec.parents, kMaxParents))];
  arena.write(holder + lay.coordsOff + 8, pos.data(), 12);
}

void World::putString(std::uint64_t addr, const std::string& text) {
  if (text.size() < 16) {
    arena.write(addr, text.data(), text.size());
    arena.put64(addr + 24, 15);
  } else {
    std::uint64_t chars = arena.alloc(text.size() + 1);
    arena.write(chars, text.data(), text.size());
    arena.put64(addr, chars);
    arena.put64(addr + 24, text.size() | 15);
  }
  arena.put64(addr + 16, text.size());
}

void World::buildMap() {
  objMgr = arena.alloc(std::max({lay.mapEnd, lay.mapBuckets, lay.mapMask}) + 8);
  endNode = arena.alloc(kNode);
  buckets = arena.alloc((spec.mask + 1) * kBucket);
  // Objects grouped by bucket in list order; the player last in its own bucket.
  std::map<std::uint64_t, std::vector<std::pair<std::uint32_t, std::uint64_t>>> byBucket;
  for (std::uint32_t other : idsInBucketOf(spec.playerId, spec.mask, spec.sameBucket))
    byBucket[idHash(other) & spec.mask].push_back({other, arena.alloc(16)});
  byBucket[idHash(spec.playerId) & spec.mask].push_back({spec.playerId, entities.front()});
  for (std::uint32_t other : spec.others) byBucket[idHash(other) & spec.mask].push_back({other, arena.alloc(16)});
  std::uint64_t prev = endNode;
  for (std::uint64_t b = 0; b <= spec.mask; b++) {
    std::uint64_t first = endNode, last = endNode;
    for (auto [id, value] : byBucket[b]) {
      std::uint64_t node = arena.alloc(kNode);
      arena.put64(prev, node);
      arena.put64(node + 8, prev);
      arena.put32(node + 16, id);
      arena.put64(node + 24, value);
      if (first == endNode) first = node;
      last = prev = node;
      nodes.push_back(node);
    }
    arena.put64(buckets + b * kBucket, first);
    arena.put64(buckets + b * kBucket + 8, last);
  }
  arena.put64(prev, endNode);
  arena.put64(objMgr + lay.mapEnd, endNode);
  arena.put64(objMgr + lay.mapBuckets, buckets);
  arena.put64(objMgr + lay.mapMask, spec.mask);
  arena.put64(lay.objMgrPtr, objMgr);
}

void World::set(GameState s) {
  arena.put64(lay.gameEngine, s == GameState::menu ? 0 : engine);
  arena.put64(engine + lay.playerMgrOff, s == GameState::noCharacter ? 0 : playerMgr);
  arena.put64(playerMgr, s == GameState::unreadable ? arena.unreadable() : vtable);
  for (std::uint64_t e : entities) arena.put64(e + lay.coordsOff, s == GameState::loading ? 0 : region);
}

}  // namespace testpe
