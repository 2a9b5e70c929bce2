#include "live/walk.h"

#include <bit>
#include <cinttypes>
#include <cmath>

#include "util/text.h"
#include "live/getter.h"

namespace {
constexpr std::size_t kBucket = 16;
constexpr std::size_t kNode = 32;
constexpr std::size_t kCoords = 20;
constexpr std::size_t kCodeBytes = 16;
constexpr std::size_t kResultBytes = 48;
constexpr const char* kNoCharacter = "no character loaded";

// A reason there is no location: a normal answer, not a failure to read.
std::string answer(Where& w, const char* error, std::string detail = "") {
  w.Error = error;
  w.Detail = std::move(detail);
  return "";
}
}  // namespace

std::uint64_t idHash(std::uint32_t id) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (int i = 0; i < 4; i++) {
    h ^= (id >> (8 * i)) & 0xFF;
    h *= 0x100000001B3ull;
  }
  return h;
}

Result<std::uint64_t> lookup(gdProc& p, std::uint32_t id, Trail& trail) {
  using R = Result<std::uint64_t>;
  GameMemory& m = *p.h;
  const gdLayout& l = p.lay;
  auto om = memNumber(m, l.objMgrPtr, 8);
  if (!om.ok() || om.value == 0) return R::fail("no object manager");
  auto endR = memNumber(m, om.value + l.mapEnd, 8);
  if (!endR.ok()) return endR;
  auto vecR = memNumber(m, om.value + l.mapBuckets, 8);
  if (!vecR.ok()) return vecR;
  auto maskR = memNumber(m, om.value + l.mapMask, 8);
  if (!maskR.ok()) return maskR;
  std::uint64_t end = endR.value, vec = vecR.value, mask = maskR.value;
  std::uint64_t bucket = idHash(id) & mask;
  trail.add([&] {
    return format("om=%" PRIx64 " end=%" PRIx64 " vec=%" PRIx64 " mask=%" PRIx64 " bucket=%" PRIu64, om.value, end,
                  vec, mask, bucket);
  });
  auto b = mem(m, vec + bucket * kBucket, kBucket);
  if (!b.ok()) return R::fail(b.err);
  std::uint64_t first = le64(b.value, 0), last = le64(b.value, 8);
  if (first == end) return R::fail("not found");
  auto stop = memNumber(m, last, 8);
  if (!stop.ok()) return stop;
  std::uint64_t node = first;
  for (int visited = 0; node != stop.value && node != end && visited < kMaxNodes; visited++) {
    auto n = mem(m, node, kNode);
    if (!n.ok()) return R::fail(n.err);
    std::uint32_t key = le32(n.value, 16);
    std::uint64_t val = le64(n.value, 24);
    trail.add([&] { return format("node %" PRIx64 " key=%u val=%" PRIx64, node, key, val); });
    if (key == id) return {val, ""};
    node = le64(n.value, 0);
  }
  return R::fail("not found");
}

std::string read(gdProc& p, Where& w, Trail& trail) {
  GameMemory& m = *p.h;
  const gdLayout& l = p.lay;
  w = Where{};

  auto engine = memNumber(m, l.gameEngine, 8);
  if (!engine.ok()) return engine.err;
  trail.add([&] { return format("gameEngine=%" PRIx64, engine.value); });
  if (engine.value == 0) return answer(w, "at the main menu");

  auto mgr = memNumber(m, engine.value + l.playerMgrOff, 8);
  trail.add([&] { return format("playerMgr=%" PRIx64 " err=%s", mgr.value, errText(mgr.err)); });
  if (!mgr.ok() || mgr.value == 0) return answer(w, kNoCharacter);

  auto vtable = memNumber(m, mgr.value, 8);
  if (!vtable.ok()) return vtable.err;
  auto fn = memNumber(m, vtable.value + l.playerVSlot, 8);
  if (!fn.ok()) return fn.err;
  auto code = mem(m, fn.value, kCodeBytes);
  if (!code.ok()) return code.err;
  trail.add([&] {
    return format("vtable=%" PRIx64 " fn=%" PRIx64 " code=%s", vtable.value, fn.value, spacedHex(code.value).c_str());
  });

  auto result = emulateGetter(m, code.value, mgr.value);
  trail.add([&] { return format("getter result=%" PRIx64 " err=%s", result.value, errText(result.err)); });
  if (!result.ok()) return answer(w, "unknown game build", result.err);

  auto id = memNumber(m, result.value + l.playerIDOff, 4);
  if (!trail.full()) {  // this read serves the trail only
    auto bytes = mem(m, result.value, kResultBytes);
    if (bytes.ok()) trail.add([&] { return "result bytes=" + spacedHex(bytes.value); });
  }
  trail.add([&] { return format("id=%" PRIu64 " err=%s", id.value, errText(id.err)); });
  if (!id.ok() || id.value == 0) return answer(w, kNoCharacter);

  auto player = lookup(p, std::uint32_t(id.value), trail);
  trail.add([&] { return format("player=%" PRIx64 " err=%s", player.value, errText(player.err)); });
  if (!player.ok() || player.value == 0) return answer(w, kNoCharacter);

  // The player may ride on other entities; the outermost one holds the world position.
  std::uint64_t entity = player.value;
  for (int i = 0; i < kMaxParents; i++) {
    auto parent = memNumber(m, entity + l.parentOff, 8);
    if (!parent.ok() || parent.value == 0) break;
    entity = parent.value;
  }

  auto coords = mem(m, entity + l.coordsOff, kCoords);
  if (!coords.ok()) return coords.err;
  std::uint64_t region = le64(coords.value, 0);
  if (region == 0) return answer(w, "loading");
  std::array<float, 3> pos;
  for (std::size_t i = 0; i < 3; i++) pos[i] = std::bit_cast<float>(le32(coords.value, 8 + 4 * i));
  // NaN or infinity can't be written as JSON; the entity isn't placed yet.
  for (float f : pos)
    if (!std::isfinite(f)) return answer(w, "loading", "coordinates are not finite numbers");

  auto name = str(m, region + l.nameOff);
  if (!name.ok()) return name.err;
  w.OK = true;
  w.Region = name.value;
  w.Pos = pos;
  return "";
}
