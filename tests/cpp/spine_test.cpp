// The companion's spine: JSON replies, the route table, arguments, idle rule, log rotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/args.h"
#include "app/idle.h"
#include "app/log_file.h"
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

// Request paths are cleaned as file paths are (fs/path_clean), rooted, and
// keep a final "/"; an unclean one is redirected to its clean form with its
// query, a clean one reaches its endpoint.
TEST(Router, RedirectsUncleanPaths) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/", "/"},         {"", "/"},           {"/api/info", "/api/info"}, {"//api//info", "/api/info"},
      {"/a/./b", "/a/b"}, {"/a/../b", "/b"},   {"/../x", "/x"},           {"/a/", "/a/"},
      {"/a/..", "/"},     {"/assets/.", "/assets/"}, {"a/b", "/a/b"},
  };
  std::string reached;
  Router router({{"GET", "/", {}, [&](const Req& req, Res&) { reached = req.path; }}});
  for (auto& c : cases) {
    Req req;
    req.method = "GET";
    req.path = c.in;
    req.target = std::string(c.in) + "?x=1";
    Res res;
    reached.clear();
    router.dispatch(req, res);
    if (std::string(c.in) == c.out) {
      EXPECT_EQ(reached, c.out) << c.in;
    } else {
      EXPECT_EQ(reached, "") << c.in;
      EXPECT_EQ(res.status, 301) << c.in;
      EXPECT_EQ(res.get_header_value("Location"), std::string(c.out) + "?x=1") << c.in;
    }
  }
}

// The one table gives the endpoint, the body rule and the method check: the
// first row that takes the method, a GET row answering HEAD too, and a path
// without a row falls to "/".
TEST(Router, TableGivesEndpointBodyAndMethods) {
  std::string reached;
  auto to = [&](const char* name) { return [&reached, name](const Req&, Res&) { reached = name; }; };
  Router router({
      {"GET", "/api/state", {}, to("get state")},
      {"POST", "/api/state", {64, "bad data"}, to("post state")},
      {"GET", "/api/grave-save", {}, to("get grave")},
      {"PUT", "/api/grave-save", {8, "bad data"}, to("put grave")},
      {"DELETE", "/api/grave-save", {}, to("delete grave")},
      {"POST", "/api/quit", {}, to("quit")},
      {"POST", "/api/autostart", {16, "bad request"}, to("set autostart")},
      {kAnyMethod, "/api/autostart", {}, to("autostart")},
      {"GET", "/", {}, to("site")},
  });
  EXPECT_EQ(router.bodyRule("POST", "/api/state").limit, 64u);
  EXPECT_STREQ(router.bodyRule("PUT", "/api/grave-save").incomplete, "bad data");
  EXPECT_EQ(router.bodyRule("GET", "/api/state").limit, 0u);
  EXPECT_EQ(router.bodyRule("POST", "/api/nothing").limit, 0u);
  EXPECT_EQ(router.bodyRule("PUT", "/api/autostart").limit, 0u);
  EXPECT_EQ(router.largestBody(), 64u);
  struct {
    const char* method;
    const char* path;
    const char* reached;  // or, with none, the 405 text
    const char* refusal;
  } cases[] = {
      {"POST", "/api/state", "post state", ""},
      {"HEAD", "/api/state", "get state", ""},
      {"DELETE", "/api/grave-save", "delete grave", ""},
      {"GET", "/assets/logo.webp", "site", ""},
      {"POST", "/api/autostart", "set autostart", ""},
      {"PUT", "/api/autostart", "autostart", ""},
      {"PATCH", "/api/state", "", "GET or POST\n"},
      {"POST", "/api/grave-save", "", "GET, PUT or DELETE\n"},
      {"GET", "/api/quit", "", "POST only\n"},
      {"POST", "/index.html", "", "GET only\n"},
  };
  for (auto& c : cases) {
    Req req;
    req.method = c.method;
    req.path = req.target = c.path;
    Res res;
    reached.clear();
    router.dispatch(req, res);
    EXPECT_EQ(reached, c.reached) << c.method << " " << c.path;
    if (*c.refusal) {
      EXPECT_EQ(res.status, 405) << c.method << " " << c.path;
      EXPECT_EQ(res.body, c.refusal) << c.method << " " << c.path;
    }
  }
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
  for (uintmax_t size : {LogFile::kRotateAbove, LogFile::kRotateAbove + 1}) {
    fs::remove(path + ".1");
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    LogFile log;
    log.open(dir.string());
    EXPECT_FALSE(fs::exists(path + ".1")) << "opening alone never rotates";
    log.rotate();
    log.line("hello");
    bool rotated = fs::exists(path + ".1");
    EXPECT_EQ(rotated, size > LogFile::kRotateAbove) << size;
    if (rotated) {
      EXPECT_EQ(fs::file_size(path + ".1"), size);
    }
    EXPECT_EQ(fs::file_size(path), (rotated ? 0 : size) + 26) << size;  // "YYYY/MM/DD HH:MM:SS hello\n"
  }
  fs::remove_all(dir);
}
