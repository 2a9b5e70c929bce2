// Counting characters in a save folder and picking the active root.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/save_roots.h"
#include "temp_dir.h"

TEST(DescribeRoot, CountsPlayerFilesWithinFiveLevelsOutsideSkippedFolders) {
  TempDir root;
  Patterns patterns;
  root.write("main/_A/player.gdc", "a");
  root.write("main/_B/PLAYER.GDC", "b");
  root.write("user/_C/Player.gdc", "c");
  root.write("main/_A/levels_world001.map/player.gdc");  // skipped: per-area map folder
  root.write("main/_A/Levels_x/player.gdc");
  root.write("main/_A/formulas/player.gdc");
  root.write("Settings/player.gdc");
  root.write("main/_A/player.gdc.bak");
  root.write("1/2/3/4/5/player.gdc");    // five levels down: counted
  root.write("1/2/3/4/5/6/player.gdc");  // six: not
  auto newest = root.write("user/_C/player.gdc");
  std::filesystem::last_write_time(newest, std::filesystem::last_write_time(newest) + std::chrono::hours(1));

  Root r = describeRoot("local", "Local saves (Documents)", root.str(), patterns.saveSkip);
  EXPECT_EQ(r.Count, 5);
  EXPECT_GT(r.Newest, 0);

  std::vector<std::string> seen;
  walkSaves(root.str(), 0, patterns.saveSkip, [&](const std::string& p, int64_t) { seen.push_back(p); });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.front(), root.str() + "/1/2/3/4/5/player.gdc");  // entries in name order

  EXPECT_EQ(describeRoot("x", "x", (root.path() / "missing").string(), patterns.saveSkip).Count, 0);
}

TEST(ActiveRoot, ChoiceThenNewestThenFirst) {
  ConfigStore config;
  std::vector<Root> roots = {{"local", "", "/a", 0, 0}, {"steam:1", "", "/b", 2, 500}, {"steam:2", "", "/c", 1, 500}};
  EXPECT_EQ(activeRoot(roots, config)->ID, "steam:1");  // newest; the earlier wins a tie
  config.cfg.SaveRoot = "steam:2";
  EXPECT_EQ(activeRoot(roots, config)->ID, "steam:2");
  config.cfg.SaveRoot = "steam:9";  // gone: the automatic choice applies
  EXPECT_EQ(activeRoot(roots, config)->ID, "steam:1");
  EXPECT_EQ(activeRoot({{"local", "", "/a", 0, 0}, {"steam:1", "", "/b", 0, 0}}, config)->ID, "local");
  EXPECT_FALSE(activeRoot({}, config).has_value());
}
