// The live reader's module files: PE parsing with its bounds, and learning
// the layout from the code of game.dll and engine.dll.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "live/layout_cache.h"
#include "live/learn_layout.h"
#include "live/modules.h"
#include "live/pe_writer.h"

using namespace testpe;
namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kGameBase = 0x140000000, kEngineBase = 0x180000000;
const std::string kUnsupported = "this Grim Dawn version isn't supported yet (";

Result<gdLayout> learn(const GameModules& m) {
  auto game = parsePE(m.game.write());
  auto engine = parsePE(m.engine.write());
  if (!game.ok() || !engine.ok()) return Result<gdLayout>::fail("unparsable: " + game.err + engine.err);
  return learnFrom(game.value, engine.value, kGameBase, kEngineBase);
}

std::string layoutOf(const Result<gdLayout>& r) { return r.ok() ? layoutText(r.value) : r.err; }

void set32(Bytes& b, std::size_t off, std::uint32_t v) { put(b, off, v, 4); }
}  // namespace

TEST(LearnLayout, ReadsEveryOffsetFromTheCode) {
  gdLayout l = sampleLayout();
  EXPECT_EQ(layoutOf(learn(makeModules(l))), layoutText(expectedLayout(l, kGameBase, kEngineBase)));

  // The region name's two displacement widths.
  l.nameOff = 0x120;
  auto wide = learn(makeModules(l));
  ASSERT_TRUE(wide.ok()) << wide.err;
  EXPECT_EQ(wide.value.nameOff, 288u);
}

TEST(LearnLayout, NegativeRipDisplacementPointsBelowTheAccessor) {
  GameModules m = makeModules(sampleLayout());
  m.engine.text.erase(kAccessorFn);
  m.engine.exports[gdExport::kObjectManager] = 0x1800;
  m.engine.text[0x1800] = accessorCode(0x1800, 0x1010);
  auto r = learn(m);
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.value.objMgrPtr, kEngineBase + 0x1010);
}

TEST(LearnLayout, EachStepFailsWithItsLabel) {
  gdLayout l = sampleLayout();
  struct Case {
    const char* label;
    std::function<void(GameModules&)> change;
  } cases[] = {
      {"gGameEngine", [](GameModules& m) { m.game.exports.erase(gdExport::kGameEngine); }},
      {"object manager", [](GameModules& m) { m.engine.exports.erase(gdExport::kObjectManager); }},
      // In .data, whose 16 bytes in the file end long before a 160-byte window would.
      {"object manager", [](GameModules& m) { m.engine.exports[gdExport::kObjectManager] = ModuleImage::kData; }},
      {"object manager pointer",
       [](GameModules& m) { patch(m.engine.fn(gdExport::kObjectManager), {0x48, 0x85, 0xC0}, {0x48, 0x85, 0xC9}); }},
      {"main player", [](GameModules& m) { m.game.exports.erase(gdExport::kMainPlayer); }},
      {"player manager",
       [](GameModules& m) { patch(m.game.fn(gdExport::kMainPlayer), {0x48, 0x8B, 0x89}, {0x48, 0x8B, 0x88}); }},
      // The only load of the player manager begins six bytes before the window's
      // end: its displacement would lie past the window, so it doesn't count.
      {"player manager",
       [](GameModules& m) {
         Bytes& f = m.game.fn(gdExport::kMainPlayer);
         patch(f, {0x48, 0x8B, 0x89}, {0x48, 0x8B, 0x88});
         f.resize(90, 0x90);
         f.insert(f.end(), {0x48, 0x8B, 0x89});
       }},
      {"player getter", [](GameModules& m) { patch(m.game.fn(gdExport::kMainPlayer), {0xFF, 0x50}, {0xFF, 0x51}); }},
      {"player id", [](GameModules& m) { patch(m.game.fn(gdExport::kMainPlayer), {0x83, 0x78}, {0x83, 0x79}); }},
      {"object lookup", [](GameModules& m) { patch(m.game.fn(gdExport::kMainPlayer), {0xFF, 0x15}, {0xFF, 0x14}); }},
      // The only E8 left lies inside the FF 15 instruction's own six bytes.
      {"object lookup",
       [](GameModules& m) {
         Bytes& f = m.game.fn(gdExport::kMainPlayer);
         patch(f, {0xE8}, {0x90});
         patch(f, {0xFF, 0x15, 0x10}, {0xFF, 0x15, 0xE8});
       }},
      {"object lookup address",
       [&](GameModules& m) { m.game.text[kMainPlayerFn] = mainPlayerCode(l, 0x9000); }},
      // Inside .data's section, but the 192-byte window would run past the file's end.
      {"object lookup address",
       [&](GameModules& m) { m.game.text[kMainPlayerFn] = mainPlayerCode(l, ModuleImage::kData + 8); }},
      {"object map", [](GameModules& m) { patch(m.game.text[kLookupFn], {0x4C, 0x8B, 0x46}, {0x4C, 0x8B, 0x47}); }},
      {"object map", [](GameModules& m) { patch(m.game.text[kLookupFn], {0x48, 0xB8, 0x25}, {0x48, 0xB9, 0x25}); }},
      {"coordinates", [](GameModules& m) { m.engine.fn(gdExport::kCoords) = leaCode(0x10, false); }},
      {"coordinates", [](GameModules& m) { m.engine.exports.erase(gdExport::kCoords); }},
      {"region", [](GameModules& m) { patch(m.engine.fn(gdExport::kRegion), {0x48, 0x8B, 0x81}, {0x48, 0x8B, 0x80}); }},
      {"region name", [](GameModules& m) { m.engine.fn(gdExport::kRegionName) = {0x48, 0x8B, 0x41, 0x10, 0xC3}; }},
      {"region name offset",
       [](GameModules& m) { m.engine.fn(gdExport::kRegionName) = {0x48, 0x8D, 0x91, 0x10, 0, 0, 0, 0xC3}; }},
  };
  for (const auto& c : cases) {
    GameModules m = makeModules(l);
    c.change(m);
    EXPECT_EQ(layoutOf(learn(m)), kUnsupported + c.label + ")") << c.label;
  }
}

TEST(OpenPE, DamagedFilesFailWithinTheFile) {
  Bytes good = makeModules(sampleLayout()).game.write();
  auto dir = [&](Bytes& b) { return std::size_t(le32(b, 0x80 + 136)); };
  struct Case {
    const char* want;
    std::function<void(Bytes&)> change;
  } cases[] = {
      {"not a PE file", [](Bytes& b) { b.resize(1023); }},
      {"no exports", [](Bytes& b) { set32(b, kNtOffset + 136, 0); }},
      {"damaged module file (headers outside the file)", [](Bytes& b) { set32(b, 0x3C, 0xFFFFFF00); }},
      {"damaged module file (section table outside the file)", [](Bytes& b) { put(b, kNtOffset + 6, 0xFFFF, 2); }},
      {"damaged module file (section table outside the file)", [](Bytes& b) { put(b, kNtOffset + 20, 0xFFF0, 2); }},
      {"damaged module file (export directory outside the file)",
       [](Bytes& b) { set32(b, kNtOffset + 136, ModuleImage::kData + 8); }},
      {"damaged module file (export table outside the file)", [&](Bytes& b) { set32(b, dir(b) + 24, 0x40000000); }},
      {"damaged module file (export table outside the file)", [&](Bytes& b) { set32(b, dir(b) + 32, 0x9000); }},
      {"damaged module file (export table outside the file)", [&](Bytes& b) { set32(b, dir(b) + 28, 0x9000); }},
      {"damaged module file (export table outside the file)",
       [&](Bytes& b) { set32(b, dir(b) + 28, ModuleImage::kData + 12); }},
      {"damaged module file (export name outside the file)",
       [&](Bytes& b) { set32(b, le32(b, dir(b) + 32) + 4, 0x9000); }},
      // A name in .data, whose raw data is said to lie far past the file's end.
      {"damaged module file (export name outside the file)",
       [&](Bytes& b) {
         set32(b, kNtOffset + 24 + 240 + 40 + 20, 0x100000);
         set32(b, le32(b, dir(b) + 32), ModuleImage::kData);
       }},
  };
  for (const auto& c : cases) {
    Bytes b = good;
    c.change(b);
    auto r = parsePE(std::move(b));
    EXPECT_EQ(r.err, c.want);
  }
}

TEST(OpenPE, ExportsAndCode) {
  auto pe = parsePE(makeModules(sampleLayout()).engine.write());
  ASSERT_TRUE(pe.ok()) << pe.err;
  EXPECT_EQ(pe.value.exp.size(), 4u);
  auto c = code(pe.value, gdExport::kCoords, 3);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value.rva, kCoordsFn);
  EXPECT_EQ(spacedHex(c.value.bytes), "48 8d 81");
  EXPECT_EQ(code(pe.value, "Nope", 1).err, "symbol not found: Nope");
  // The text section ends at 0x2000; the file's last byte is far beyond, in .data.
  EXPECT_EQ(code(pe.value, gdExport::kCoords, pe.value.d.size()).err, std::string("bad symbol: ") + gdExport::kCoords);
}

TEST(LearnLayout, FilesOnDisk) {
  fs::path dir = fs::temp_directory_path() / ("ck-learn-" + std::to_string(getpid()));
  fs::create_directories(dir);
  GameModules m = makeModules(sampleLayout());
  auto writeFile = [&](const char* name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return (dir / name).string();
  };
  std::string game = writeFile("game.dll", m.game.write()), engine = writeFile("engine.dll", m.engine.write());
  std::string shortFile = writeFile("short.dll", Bytes(100));

  EXPECT_TRUE(learnLayout(game, engine, kGameBase, kEngineBase).ok());
  EXPECT_EQ(learnLayout("", engine, kGameBase, kEngineBase).err, "couldn't find the game's files");
  EXPECT_EQ(learnLayout(game, "", kGameBase, kEngineBase).err, "couldn't find the game's files");
  // The game module's error comes first.
  EXPECT_EQ(learnLayout(shortFile, (dir / "missing.dll").string(), 1, 1).err, "not a PE file");
  EXPECT_EQ(learnLayout(game, (dir / "missing.dll").string(), 1, 1).err.rfind("open " + (dir / "missing.dll").string() + ": ", 0), 0u);

  // Kept while both files keep their path, size and modification time; each
  // process's own load addresses are added to the kept layout.
  auto expected = [](std::uint64_t g, std::uint64_t e) { return layoutText(expectedLayout(sampleLayout(), g, e)); };
  EXPECT_EQ(layoutOf(learnLayoutCached(game, engine, kGameBase, kEngineBase)), expected(kGameBase, kEngineBase));
  auto stamp = fs::last_write_time(game);
  Bytes damaged = m.game.write();
  patch(damaged, {0x48, 0x8B, 0x89}, {0x48, 0x8B, 0x88});  // the player manager's load, gone
  writeFile("game.dll", damaged);
  fs::last_write_time(game, stamp);
  EXPECT_EQ(layoutOf(learnLayoutCached(game, engine, 0x10000, 0x20000)), expected(0x10000, 0x20000));
  fs::last_write_time(game, stamp + std::chrono::seconds(2));
  EXPECT_EQ(layoutOf(learnLayoutCached(game, engine, kGameBase, kEngineBase)), kUnsupported + "player manager)");
  // A failure is not kept: the mended file is learned at once.
  writeFile("game.dll", m.game.write());
  EXPECT_EQ(layoutOf(learnLayoutCached(game, engine, kGameBase, kEngineBase)), expected(kGameBase, kEngineBase));
  fs::remove_all(dir);
}
