// The location query over a fake game in plain memory: the walk, the object
// lookup, attaching and dropping the process, and the JSON answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "live/fake_memory.h"
#include "live/location.h"
#include "live/modules.h"
#include "live/walk.h"

using namespace testpe;
namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kGameBase = 0x140000000, kEngineBase = 0x180000000;
constexpr std::uint32_t kPid = 4242;

// game.dll and engine.dll on disk and in a fake address space, the object
// graph beside them, and a finder that opens the space as the game process.
struct FakeGame {
  explicit FakeGame(WorldSpec spec = {}) {
    fs::create_directories(dir);
    GameModules m = makeModules(sampleLayout());
    Bytes game = m.game.write(), engine = m.engine.write();
    writeFile(dir / "game.dll", game);
    writeFile(dir / "engine.dll", engine);
    space.map(kGameBase, game);
    space.map(kEngineBase, engine);
    world = std::make_unique<World>(space, expectedLayout(sampleLayout(), kGameBase, kEngineBase), std::move(spec));
  }
  ~FakeGame() { fs::remove_all(dir); }

  static void writeFile(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

  GameFinder finder() {
    return [this]() -> Result<FoundGame> {
      attaches++;
      if (!running) return Result<FoundGame>::fail("Grim Dawn is not running");
      FoundGame g{kPid, kGameBase, engineLoaded ? kEngineBase : 0, (dir / "game.dll").string(),
                  engineLoaded ? (dir / "engine.dll").string() : "", std::make_unique<FakeMemory>(space)};
      return {std::move(g), ""};
    };
  }

  // Every read fails with err from now on ("" to stop).
  void failReads(std::string err) {
    if (err.empty())
      space.fault = nullptr;
    else
      space.fault = [err](std::uint64_t, std::size_t) { return err; };
  }

  static inline int made = 0;
  fs::path dir = fs::temp_directory_path() / ("ck-where-" + std::to_string(getpid()) + "-" + std::to_string(made++));
  FakeSpace space;
  std::unique_ptr<World> world;
  bool running = true, engineLoaded = true;
  int attaches = 0;
  struct Lines : Log {
    std::string text;
    void line(const std::string& msg) override { text += msg + "\n"; }
  } log;
  LiveLocation location{log, finder()};
};

std::string now(FakeGame& g) { return whereJSON(g.location.whereNow()); }
}  // namespace

TEST(WhereNow, StatesOfTheGame) {
  FakeGame g;
  EXPECT_EQ(now(g), R"({"ok":true,"region":"levels/world001.map","pos":[1234.5,-17.25,0.1]})");
  struct {
    GameState state;
    const char* json;
  } cases[] = {
      {GameState::menu, R"({"ok":false,"pos":[0,0,0],"error":"at the main menu"})"},
      {GameState::noCharacter, R"({"ok":false,"pos":[0,0,0],"error":"no character loaded"})"},
      {GameState::loading, R"({"ok":false,"pos":[0,0,0],"error":"loading"})"},
      {GameState::playing, R"({"ok":true,"region":"levels/world001.map","pos":[1234.5,-17.25,0.1]})"},
  };
  for (const auto& c : cases) {
    g.world->set(c.state);
    EXPECT_EQ(now(g), c.json);
  }
  EXPECT_EQ(g.attaches, 1);  // a healthy process is kept
}

TEST(WhereNow, ReadErrorsDropTheProcessAndBecomeTheDetail) {
  FakeGame g;
  g.running = false;
  EXPECT_EQ(now(g), R"({"ok":false,"pos":[0,0,0],"error":"Grim Dawn is not running"})");
  g.running = true;
  g.engineLoaded = false;
  EXPECT_EQ(now(g), R"({"ok":false,"pos":[0,0,0],"error":"Grim Dawn is still starting"})");
  g.engineLoaded = true;
  EXPECT_EQ(now(g).substr(0, 10), R"({"ok":true)");
  int attaches = g.attaches;

  // Unreadable: dropped, attached again at once, and that fresh read's error is the answer.
  g.world->set(GameState::unreadable);
  EXPECT_EQ(now(g), R"({"ok":false,"pos":[0,0,0],"error":"pointer not readable"})");
  EXPECT_EQ(g.attaches, attaches + 1);

  // The game ends: "not running" is not stored, the earlier read error is the detail, and stays.
  g.failReads("Grim Dawn is not running");
  g.running = false;
  const char* gone = R"({"ok":false,"pos":[0,0,0],"error":"Grim Dawn is not running","detail":"pointer not readable"})";
  EXPECT_EQ(now(g), gone);
  EXPECT_EQ(now(g), gone);

  // A read refused right after attaching is the answer; the process stays attached.
  g.running = true;
  EXPECT_EQ(now(g), R"({"ok":false,"pos":[0,0,0],"error":"Grim Dawn is not running"})");
  attaches = g.attaches;
  g.failReads("");
  g.world->set(GameState::playing);
  EXPECT_EQ(now(g).substr(0, 10), R"({"ok":true)");
  EXPECT_EQ(g.attaches, attaches);

  // Another stored read error replaces the detail.
  g.failReads("read failed: the device is not ready");
  g.running = false;
  EXPECT_EQ(now(g), R"({"ok":false,"pos":[0,0,0],"error":"Grim Dawn is not running","detail":"read failed: the device is not ready"})");
}

TEST(WhereNow, UnknownGetterShapeAndNonFiniteCoordinates) {
  WorldSpec spec;
  spec.getter = {0xE9, 0x10, 0x20, 0x30, 0x40};
  FakeGame g(spec);
  EXPECT_EQ(now(g),
            R"({"ok":false,"pos":[0,0,0],"error":"unknown game build","detail":"getter e9 10 20 30 40 cc cc cc cc cc cc cc"})");

  FakeGame h;
  float nan = std::numeric_limits<float>::quiet_NaN();
  h.space.write(h.world->entities[1] + sampleLayout().coordsOff + 12, &nan, 4);
  EXPECT_EQ(now(h), R"({"ok":false,"pos":[0,0,0],"error":"loading","detail":"coordinates are not finite numbers"})");
}

TEST(WhereNow, ClimbsAtMostEightParents) {
  const char* ok = R"({"ok":true,"region":"levels/world001.map","pos":[1234.5,-17.25,0.1]})";
  for (int parents : {0, 8, 11}) {
    WorldSpec spec;
    spec.parents = parents;
    FakeGame g(spec);
    // Only the entity the climb must stop at carries the chosen position.
    EXPECT_EQ(now(g), ok) << parents;
  }
  // An entity that is its own parent: the climb ends after eight steps all the same.
  WorldSpec alone;
  alone.parents = 0;
  FakeGame g(alone);
  g.space.put64(g.world->entities[0] + sampleLayout().parentOff, g.world->entities[0]);
  EXPECT_EQ(now(g), ok);
}

TEST(Lookup, BucketWalk) {
  // One more object, in a bucket after the player's: the list runs on past the player's run.
  WorldSpec spec;
  auto bucket = [&](std::uint32_t i) { return idHash(i) & spec.mask; };
  std::uint32_t later = 1;
  while (bucket(later) <= bucket(spec.playerId)) later++;
  spec.others = {later};
  FakeGame g(spec);
  gdProc p{kPid, std::make_unique<FakeMemory>(g.space), kGameBase, kEngineBase,
           expectedLayout(sampleLayout(), kGameBase, kEngineBase)};
  Trail t;
  std::uint32_t id = g.world->spec.playerId;
  EXPECT_EQ(lookup(p, id, t).value, g.world->entities[0]);
  std::uint64_t laterNode = g.world->nodes.back();
  ASSERT_TRUE(lookup(p, later, t).ok());

  // A key of the player's bucket on a node of the later run is never reached:
  // the walk stops at the node after the bucket's last.
  std::uint32_t stranger = idsInBucketOf(id, spec.mask, spec.sameBucket + 1).back();
  g.space.put32(laterNode + 16, stranger);
  EXPECT_EQ(lookup(p, stranger, t).err, "not found");

  // A node list that loops on itself is walked 4,096 times at most.
  g.space.put64(g.world->nodes[0], g.world->nodes[0]);
  long before = g.space.reads;
  EXPECT_EQ(lookup(p, id, t).err, "not found");
  EXPECT_EQ(g.space.reads - before, 4 + 2 + 4096);  // manager and map, bucket and stop, nodes
  EXPECT_EQ(t.lines().size(), Trail::kMax);

  g.space.put64(p.lay.objMgrPtr, 0);
  EXPECT_EQ(lookup(p, id, t).err, "no object manager");
}

TEST(WhereDebug, LayoutTrailAndEmptyBucket) {
  FakeGame g;
  WhereDebug before = g.location.whereDebug();
  EXPECT_EQ(before.layout, layoutText(expectedLayout(sampleLayout(), kGameBase, kEngineBase)));
  ASSERT_GE(before.trail.size(), 8u);
  EXPECT_EQ(before.trail[0].rfind("gameEngine=", 0), 0u);
  EXPECT_EQ(before.trail[2].rfind("vtable=", 0), 0u);
  EXPECT_EQ(before.trail.back(), "player=" + [&] {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx err=<nil>", static_cast<unsigned long long>(g.world->entities[0]));
    return std::string(hex);
  }());
  // Walked: the two other objects of the player's bucket, then the player.
  EXPECT_EQ(std::count_if(before.trail.begin(), before.trail.end(), [](auto& l) { return l.rfind("node ", 0) == 0; }), 3);

  // An id whose bucket is empty: the map line is directly followed by the lookup's answer.
  // Every object of the fake map shares the player's bucket.
  std::uint32_t lonely = 1;
  while ((idHash(lonely) & g.world->spec.mask) == (idHash(g.world->spec.playerId) & g.world->spec.mask)) lonely++;
  g.space.put32(g.world->playerMgr + 0x60 + sampleLayout().playerIDOff, lonely);
  WhereDebug d = g.location.whereDebug();
  EXPECT_EQ(d.where.Error, "no character loaded");
  ASSERT_GE(d.trail.size(), 2u);
  EXPECT_EQ(d.trail[d.trail.size() - 2].rfind("om=", 0), 0u);
  EXPECT_EQ(d.trail.back(), "player=0 err=not found");

  // No process attached: a layout of zeros.
  FakeGame none;
  none.running = false;
  EXPECT_EQ(none.location.whereDebug().layout,
            "{gameEngine:0 objMgrPtr:0 playerMgrOff:0 playerVSlot:0 playerIDOff:0 mapEnd:0 mapBuckets:0 mapMask:0 "
            "coordsOff:0 parentOff:0 nameOff:0}");
}

TEST(WhereJSON, Float32ShortestForm) {
  struct {
    float f;
    const char* text;
  } cases[] = {
      {0.0f, "0"},           {-0.0f, "-0"},        {1234.5f, "1234.5"},     {0.1f, "0.1"},
      {-17.25f, "-17.25"},   {1e-6f, "0.000001"},  {1e-7f, "1e-7"},         {1.5e-10f, "1.5e-10"},
      {1e20f, "100000000000000000000"},            {1e21f, "1e+21"},        {3.4028235e38f, "3.4028235e+38"},
      {123456789.0f, "123456790"},                 {16777216.0f, "16777216"},     {1.234e-6f, "0.000001234"},
      {1.17549435e-38f, "1.1754944e-38"},
  };
  for (const auto& c : cases) EXPECT_EQ(float32Text(c.f), c.text) << c.text;
  // Every finite float reads back as itself.
  std::uint32_t bits = 12345;
  for (int i = 0; i < 20000; i++) {
    bits = bits * 1664525u + 1013904223u;
    float f = std::bit_cast<float>(bits);
    if (std::isfinite(f)) {
      EXPECT_EQ(std::strtof(float32Text(f).c_str(), nullptr), f) << float32Text(f);
    }
  }
}

TEST(WhereJSON, RegionBytesAndEscapes) {
  Where w{.OK = true, .Region = "caf\xE9<&>\"", .Pos = {1, 2, 3}};
  EXPECT_EQ(whereJSON(w), "{\"ok\":true,\"region\":\"caf\xEF\xBF\xBD\\u003c\\u0026\\u003e\\\"\",\"pos\":[1,2,3]}");
  WhereDebug d{"{gameEngine:1}", {"a", "b<"}, Where{.Error = "loading", .Detail = "x"}};
  EXPECT_EQ(debugJSON(d),
            R"({"layout":"{gameEngine:1}","trail":["a","b\u003c"],"where":{"ok":false,"pos":[0,0,0],"error":"loading","detail":"x"}})");
  EXPECT_EQ(debugJSON({}), R"({"layout":"","trail":[],"where":{"ok":false,"pos":[0,0,0]}})");
}

TEST(AttachGD, LogsTheLayoutAndPassesLearningErrorsOn) {
  FakeGame g;
  now(g);
  const std::string& log = g.log.text;
  EXPECT_NE(log.find("live location: attached to Grim Dawn (pid 4242), layout " +
                     layoutText(expectedLayout(sampleLayout(), kGameBase, kEngineBase))),
            std::string::npos)
      << log;

  FakeGame h;
  FakeGame::writeFile(h.dir / "game.dll", Bytes(1023));
  EXPECT_EQ(now(h), R"({"ok":false,"pos":[0,0,0],"error":"not a PE file"})");
}
