// The stored tracker state's helpers and the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "state/config.h"
#include "state/state_store.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

TEST(PruneBackups, OnlyNamesBeginningWithTrackerCount) {
  TempDir dir;
  for (auto n : {"tracker-2024-01-01.json", "tracker-2024-01-02.json", "tracker-2024-01-03.json", "notes.txt"})
    dir.write(n);
  fs::create_directory(dir.path() / "tracker-0-folder");
  pruneBackups(dir.str(), 2);
  EXPECT_EQ(names(dir.path()), (std::set<std::string>{"notes.txt", "tracker-2024-01-02.json", "tracker-2024-01-03.json"}));
  pruneBackups((dir.path() / "missing").string(), 0);  // nothing to list: nothing happens
}

TEST(AcceptableState, ValidJsonOfTwoBytesOrMore) {
  EXPECT_TRUE(acceptableState("{}"));
  EXPECT_TRUE(acceptableState("  {\"a\":[1,2]}\n "));
  EXPECT_TRUE(acceptableState("12"));
  EXPECT_FALSE(acceptableState("1"));
  EXPECT_FALSE(acceptableState("  1  "));
  EXPECT_FALSE(acceptableState(""));
  EXPECT_FALSE(acceptableState("{"));
  EXPECT_FALSE(acceptableState("{} {}"));
  EXPECT_FALSE(acceptableState("not json"));
  EXPECT_FALSE(acceptableState(std::string_view("{}\0", 3)));
  EXPECT_FALSE(acceptableState(std::string_view("{}\0{", 4)));
}

TEST(LocalDay, FourTwoTwoDigits) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 9;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  EXPECT_EQ(localDay(std::chrono::system_clock::from_time_t(std::mktime(&tm))), "2024-03-09");
}

TEST(ConfigFile, TextAndLoading) {
  EXPECT_EQ(configText({}), "{}");
  EXPECT_EQ(configText({"steam:1", "C:\\<Games> & more", ""}),
            "{\n  \"saveRoot\": \"steam:1\",\n  \"gameDir\": \"C:\\\\\\u003cGames\\u003e \\u0026 more\"\n}");
  EXPECT_EQ(configText({"", "D:\\GD", ""}), "{\n  \"gameDir\": \"D:\\\\GD\"\n}");
  EXPECT_EQ(configText({"chosen", "", "/s"}), "{\n  \"saveRoot\": \"chosen\",\n  \"saveDir\": \"/s\"\n}");

  struct {
    const char* file;
    const char* saveRoot;
    const char* gameDir;
    const char* saveDir;
  } cases[] = {
      {nullptr, "", "", ""},
      {"not json", "", "", ""},
      {"[1]", "", "", ""},
      {"{\"saveRoot\":\"local\",\"gameDir\":\"/g\",\"other\":1}", "local", "/g", ""},
      {"{\"saveRoot\":5,\"gameDir\":\"/g\",\"saveDir\":\"/s\"}", "", "/g", "/s"},
  };
  for (auto& c : cases) {
    TempDir data;
    if (c.file) data.write("config.json", c.file);
    ConfigStore store;
    loadConfig(store, data.str());
    EXPECT_EQ(store.cfg.SaveRoot, c.saveRoot) << (c.file ? c.file : "(none)");
    EXPECT_EQ(store.cfg.GameDir, c.gameDir) << (c.file ? c.file : "(none)");
    EXPECT_EQ(store.cfg.SaveDir, c.saveDir) << (c.file ? c.file : "(none)");
  }
}
