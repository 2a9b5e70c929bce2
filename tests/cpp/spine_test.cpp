// The companion's spine: JSON replies, path cleaning, arguments, idle rule, log rotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/args.h"
#include "app/idle.h"
#include "app/log.h"
#include "http/reply.h"
#include "http/router.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(WriteJSON, EscapesMarkupAndSeparatorsAndSortsKeys) {
  Json v = {{"b", "<a href='x'>&</a>"}, {"a", "line\xE2\x80\xA8para\xE2\x80\xA9"}};
  Res res;
  writeJSON(res, v);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(res.body,
            "{\"a\":\"line\\u2028para\\u2029\",\"b\":\"\\u003ca href='x'\\u003e\\u0026\\u003c/a\\u003e\"}\n");
}

TEST(WriteError, PlainTextWithLineFeed) {
  Res res;
  writeError(res, 405, "POST only");
  EXPECT_EQ(res.status, 405);
  EXPECT_EQ(res.body, "POST only\n");
  EXPECT_EQ(res.get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res.get_header_value("X-Content-Type-Options"), "nosniff");
}

TEST(CleanPath, Table) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/", "/"},         {"", "/"},           {"/api/info", "/api/info"}, {"//api//info", "/api/info"},
      {"/a/./b", "/a/b"}, {"/a/../b", "/b"},   {"/../x", "/x"},           {"/a/", "/a/"},
      {"/a/..", "/"},     {"/assets/.", "/assets/"},
  };
  for (auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.out) << c.in;
}

TEST(Args, FlagsIgnoreCaseAndPrefixesKeepIt) {
  Args a{{"--No-Window", "--updated-from=1.4.2", "--UPDATED-FROM=9"}};
  EXPECT_TRUE(a.hasArg("--no-window"));
  EXPECT_FALSE(a.hasArg("--no-install"));
  EXPECT_EQ(a.argValue("--updated-from="), "1.4.2");
  EXPECT_EQ(a.argValue("--reuse-window"), "");
}

TEST(Idle, Rule) {
  EXPECT_EQ(idleVerdict(60s, true), "");
  EXPECT_EQ(idleVerdict(60s + 1ms, true), "no window open");
  EXPECT_EQ(idleVerdict(299s, false), "");
  EXPECT_EQ(idleVerdict(300s + 1ms, false), "window never connected");
}

TEST(Idle, WatchStopsWithInjectedClock) {
  App app;
  auto start = Clock::now();
  app.activity.stamp(start);
  int ticks = 0;
  // Each tick moves the clock 5 s on; the watcher must stop on the 13th (65 s > 60 s).
  idleWatch(app, [&] { return start + 5s * ++ticks; }, 1ms);
  EXPECT_EQ(ticks, 13);
  EXPECT_TRUE(app.quit.waitFor(0ms));
}

TEST(Log, RotatesOnlyWhenAskedAndAboveTheLimit) {
  auto dir = fs::temp_directory_path() / "ck-log-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto path = (dir / "cairnkeeper.log").string();
  for (uintmax_t size : {Log::kRotateAbove, Log::kRotateAbove + 1}) {
    fs::remove(path + ".1");
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    Log log;
    log.open(dir.string());
    EXPECT_FALSE(fs::exists(path + ".1")) << "opening alone never rotates";
    log.rotate();
    log.line("hello");
    bool rotated = fs::exists(path + ".1");
    EXPECT_EQ(rotated, size > Log::kRotateAbove) << size;
    if (rotated) {
      EXPECT_EQ(fs::file_size(path + ".1"), size);
    }
    EXPECT_EQ(fs::file_size(path), (rotated ? 0 : size) + 26) << size;  // "YYYY/MM/DD HH:MM:SS hello\n"
  }
  fs::remove_all(dir);
}
