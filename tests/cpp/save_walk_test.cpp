// Counting characters in a save folder and picking the active root.
#include <gtest/gtest.h>

#include "files/save_folder.h"
#include "files/save_roots.h"
#include "temp_dir.h"

namespace {
void setMtime(const std::filesystem::path& p, int64_t ms) {
  auto t = std::filesystem::file_time_type::clock::now();
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::filesystem::last_write_time(p, t + std::chrono::milliseconds(ms) - now);
}
}  // namespace

TEST(DescribeRoot, CountsPlayerFilesWithinFiveLevelsOutsideSkippedFolders) {
  TempDir root;
  // Times in ms since 1970; the newest lies in the middle of the walk's order.
  const int64_t T = 1700000000000;
  setMtime(root.write("main/_A/player.gdc", "a"), T);
  setMtime(root.write("main/_B/PLAYER.GDC", "b"), T + 3000250);
  setMtime(root.write("user/_C/Player.gdc", "c"), T + 1000);
  root.write("main/_A/levels_world001.map/player.gdc");  // skipped: per-area map folder
  root.write("main/_A/Levels_x/player.gdc");
  root.write("main/_A/formulas/player.gdc");
  root.write("Settings/player.gdc");
  root.write("main/_A/player.gdc.bak");
  setMtime(root.write("1/2/3/4/5/player.gdc"), T + 2000);  // five levels down: counted
  root.write("1/2/3/4/5/6/player.gdc");                      // six: not
  setMtime(root.write("user/_C/player.gdc"), T + 500);

  Root r = describeRoot("local", "Local saves (Documents)", root.str());
  EXPECT_EQ(r.Count, 5);
  EXPECT_EQ(r.Newest, T + 3000250);

  std::vector<std::string> seen;
  walkSaves(root.str(), [&](const std::string& p, int64_t) { seen.push_back(p); });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.front(), root.str() + "/1/2/3/4/5/player.gdc");  // entries in name order

  EXPECT_EQ(describeRoot("x", "x", (root.path() / "missing").string()).Count, 0);
}

TEST(DescribeRoot, FollowsLinksOnlyWhileTheyStayInsideTheRoot) {
  TempDir outside, root;
  outside.write("main/_Far/player.gdc", "far");
  root.write("main/_Here/player.gdc", "here");
  std::filesystem::create_directory_symlink("/", root.path() / "disk");
  std::filesystem::create_directory_symlink(outside.path() / "main", root.path() / "away");
  std::filesystem::create_directories(root.path() / "main/_Link");
  std::filesystem::create_symlink(outside.path() / "main/_Far/player.gdc", root.path() / "main/_Link/player.gdc");
  std::filesystem::create_directory_symlink(root.path() / "main/_Here", root.path() / "inside");

  // "inside" is main/_Here under another name: its character is seen once.
  std::vector<std::string> seen;
  walkSaves(root.str(), [&](const std::string& p, int64_t) { seen.push_back(p); });
  EXPECT_EQ(seen, (std::vector<std::string>{root.str() + "/inside/player.gdc"}));

  // The root itself may be reached through a link (a Wine prefix's Documents often is).
  std::filesystem::create_directory_symlink(root.path(), outside.path() / "root-link");
  EXPECT_EQ(describeRoot("x", "x", (outside.path() / "root-link").string()).Count, 1);
}

// Links back up the tree once multiplied every scan (eight links to the root
// took seconds, sixteen nearly a minute); each real folder is entered once.
TEST(DescribeRoot, EntersEachRealFolderOnce) {
  TempDir root;
  root.write("main/_A/player.gdc", "a");
  for (int i = 0; i < 8; i++) {
    std::filesystem::create_directory_symlink(root.path(), root.path() / ("up" + std::to_string(i)));
    std::filesystem::create_directory_symlink(root.path() / "main", root.path() / ("main/back" + std::to_string(i)));
  }
  EXPECT_EQ(describeRoot("x", "x", root.str()).Count, 1);
}

// A whole disk as a save folder: the scan stays out of /proc (whose process
// folders lead back to "/") and stops after a bounded number of entries.
TEST(DescribeRoot, AWholeDiskIsScannedBriefly) {
  auto start = std::chrono::steady_clock::now();
  describeRoot("x", "x", "/");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(describeRoot("x", "x", "/proc").Count, 0);
}

TEST(ActiveRoot, ChoiceThenNewestThenFirst) {
  std::vector<Root> roots = {{"local", "", "/a", 0, 0}, {"steam:1", "", "/b", 2, 500}, {"steam:2", "", "/c", 1, 500}};
  EXPECT_EQ(activeRoot(roots, "")->ID, "steam:1");  // newest; the earlier wins a tie
  EXPECT_EQ(activeRoot(roots, "steam:2")->ID, "steam:2");
  EXPECT_EQ(activeRoot(roots, "steam:9")->ID, "steam:1");  // gone: the automatic choice applies
  EXPECT_EQ(activeRoot({{"local", "", "/a", 0, 0}, {"steam:1", "", "/b", 0, 0}}, "")->ID, "local");
  EXPECT_FALSE(activeRoot({}, "").has_value());
}
