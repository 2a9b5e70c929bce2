// The map-data relay's decisions: which names it serves, when a copy is fresh,
// and which fetched bodies it keeps.
#include <gtest/gtest.h>

#include <filesystem>

#include "page/map_relay.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(MapRelay, NamesMatchExactly) {
  ASSERT_NE(mapFileFor("data"), nullptr);
  EXPECT_STREQ(mapFileFor("data")->source, "js/data.js");
  ASSERT_NE(mapFileFor("en"), nullptr);
  EXPECT_STREQ(mapFileFor("en")->source, "js/l10n/en.js");
  for (const char* other : {"", "DATA", "En", "data.js", "de"}) EXPECT_EQ(mapFileFor(other), nullptr) << other;
}

TEST(MapRelay, CopyIsFreshForLessThanAWeek) {
  auto now = fs::file_time_type::clock::now();
  struct {
    fs::file_time_type::duration age;
    bool fresh;
  } cases[] = {
      {0s, true}, {6 * 24h + 23h, true}, {7 * 24h - 1s, true}, {7 * 24h, false}, {30 * 24h, false}, {-1h, true},
  };
  for (auto& c : cases) EXPECT_EQ(mapCopyFresh(now - c.age, now), c.fresh) << c.age.count();
}

TEST(MapRelay, AcceptsOnlyWholeLongScriptBodies) {
  std::string script(10001, 'x');
  // "<html" ending on the 2,000th byte, and one byte later.
  std::string htmlLate = std::string(1995, 'x') + "<html" + std::string(9000, 'x');
  std::string htmlAfter = std::string(1996, 'x') + "<html" + std::string(9000, 'x');
  struct {
    const char* name;
    int status;
    std::string body;
    bool cut;
    bool accepted;
  } cases[] = {
      {"10,001 bytes", 200, script, false, true},
      {"10,000 bytes", 200, std::string(10000, 'x'), false, false},
      {"status 404", 404, script, false, false},
      {"status 203", 203, script, false, false},
      {"an html page", 200, "<!doctype html><html>" + script, false, false},
      {"<html within the first 2,000 bytes", 200, htmlLate, false, false},
      {"<html cut by the 2,000-byte window", 200, htmlAfter, false, true},
      {"<HTML in capitals", 200, "<HTML>" + script, false, true},
      {"longer than the limit", 200, script, true, false},
  };
  for (auto& c : cases) EXPECT_EQ(mapBodyAccepted(c.status, c.body, c.cut), c.accepted) << c.name;
}
