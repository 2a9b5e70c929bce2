#include "live/learn_layout.h"

#include "live/pattern.h"

namespace {
constexpr std::size_t kAccessorWindow = 160;
constexpr std::size_t kMainPlayerWindow = 96;
constexpr std::size_t kLookupWindow = 192;

using R = Result<gdLayout>;

R unsupported(const char* label) {
  return R::fail(std::string("this Grim Dawn version isn't supported yet (") + label + ")");
}

std::int32_t signed32(ByteView b, std::size_t off) { return std::int32_t(le32(b, off)); }

bool startsWith(ByteView b, std::initializer_list<std::uint8_t> prefix) {
  std::size_t i = 0;
  for (auto v : prefix)
    if (i >= b.size() || b[i++] != v) return false;
  return true;
}

// The RVA of the object lookup that GetMainPlayer calls: the first direct call
// (E8) after its indirect call (FF 15).
std::optional<std::uint32_t> lookupCall(CodeStart f) {
  auto p = findPattern(f.bytes, {0xFF, 0x15}, 2);
  if (!p) return std::nullopt;
  for (std::size_t q = *p + 6; q + 5 <= f.bytes.size(); q++)
    if (f.bytes[q] == 0xE8) return f.rva + std::uint32_t(q) + 5 + le32(f.bytes, q + 1);
  return std::nullopt;
}

// The object map's three members, loaded from the object manager in rsi,
// and the FNV-1a offset basis that shows how it hashes.
bool readObjectMap(ByteView w, gdLayout& l) {
  auto disp8 = [&](std::initializer_list<int> pattern) -> std::uint32_t {
    auto p = findPattern(w, pattern, 4);
    return p ? w[*p + 3] : 0;
  };
  l.mapBuckets = disp8({0x48, 0x8B, 0x56});
  l.mapMask = disp8({0x48, 0x8B, 0x4E});
  l.mapEnd = disp8({0x4C, 0x8B, 0x46});
  return l.mapBuckets && l.mapMask && l.mapEnd && findPattern(w, {0x48, 0xB8, 0x25, 0x23, 0x22, 0x84}, 6);
}
}  // namespace

Result<gdLayout> learnFrom(const peFile& game, const peFile& engine, std::uint64_t gameBase,
                           std::uint64_t engineBase) {
  gdLayout l;

  auto ge = game.exp.find(gdExport::kGameEngine);
  if (ge == game.exp.end()) return unsupported("gGameEngine");
  l.gameEngine = gameBase + ge->second;

  auto acc = code(engine, gdExport::kObjectManager, kAccessorWindow);
  if (!acc.ok()) return unsupported("object manager");
  auto p = findPattern(acc.value.bytes, {0x48, 0x8B, 0x05, kAny, kAny, kAny, kAny, 0x48, 0x85, 0xC0}, 7);
  if (!p) return unsupported("object manager pointer");
  l.objMgrPtr = engineBase + acc.value.rva + *p + 7 + std::uint64_t(std::int64_t(signed32(acc.value.bytes, *p + 3)));

  auto mp = code(game, gdExport::kMainPlayer, kMainPlayerWindow);
  if (!mp.ok()) return unsupported("main player");
  ByteView w = mp.value.bytes;
  if (!(p = findPattern(w, {0x48, 0x8B, 0x89}, 7))) return unsupported("player manager");
  l.playerMgrOff = le32(w, *p + 3);
  if (!(p = findPattern(w, {0xFF, 0x50}, 3))) return unsupported("player getter");
  l.playerVSlot = w[*p + 2];
  if (!(p = findPattern(w, {0x83, 0x78, kAny, 0x00}, 4))) return unsupported("player id");
  l.playerIDOff = w[*p + 2];

  auto lookup = lookupCall(mp.value);
  if (!lookup) return unsupported("object lookup");
  std::uint32_t off = fileOffset(game, *lookup);
  // A window that would run past the file's end is as unusable as one in no section.
  if (off == 0 || !fits(game.d.size(), off, kLookupWindow)) return unsupported("object lookup address");
  if (!readObjectMap(ByteView(game.d).subspan(off, kLookupWindow), l)) return unsupported("object map");

  auto coords = code(engine, gdExport::kCoords, 8);
  if (!coords.ok() || !startsWith(coords.value.bytes, {0x48, 0x8D, 0x81})) return unsupported("coordinates");
  l.coordsOff = le32(coords.value.bytes, 3);

  auto region = code(engine, gdExport::kRegion, 40);
  if (!region.ok() || !startsWith(region.value.bytes, {0x48, 0x8B, 0x81})) return unsupported("region");
  l.parentOff = le32(region.value.bytes, 3);

  auto name = code(engine, gdExport::kRegionName, 8);
  if (!name.ok() || !startsWith(name.value.bytes, {0x48, 0x8D})) return unsupported("region name");
  ByteView n = name.value.bytes;
  if (n[2] == 0x41)
    l.nameOff = n[3];
  else if (n[2] == 0x81)
    l.nameOff = le32(n, 3);
  else
    return unsupported("region name offset");
  return {l, ""};
}

Result<gdLayout> learnLayout(const std::string& gamePath, const std::string& enginePath, std::uint64_t gameBase,
                             std::uint64_t engineBase) {
  if (gamePath.empty() || enginePath.empty()) return R::fail("couldn't find the game's files");
  auto game = openPE(gamePath);
  if (!game.ok()) return R::fail(game.err);
  auto engine = openPE(enginePath);
  if (!engine.ok()) return R::fail(engine.err);
  return learnFrom(game.value, engine.value, gameBase, engineBase);
}
