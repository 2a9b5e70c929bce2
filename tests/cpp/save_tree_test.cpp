// The save folder's tree as a check sees it: what the page's own walk would
// find, and a stamp that moves when that changes and not when a save is
// rewritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "files/save_tree.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> paths(const SaveTree& t) {
  std::vector<std::string> out;
  for (const auto& f : t.files) out.push_back(f.path);
  return out;
}

std::string real(const TempDir& d) { return fs::canonical(d.path()).string(); }

// A save folder as the game leaves it: characters in "main", their world map
// folders, the shared stash beside them, and folders that hold no characters.
void gameFolder(const TempDir& d) {
  const std::pair<const char*, const char*> files[] = {
      {"main/_Ann/player.gdc", "ann"},
      {"main/_Ann/levels_world001.map/Normal/map.fow", "fog"},
      {"main/_Ann/levels_world001.map/ELITE/quests.gdd", "q"},
      {"main/_Ann/levels_world001.map/Ultimate/other.dat", "x"},
      {"main/_Bob/player.gdc", "bob"},
      {"main/_Bob/player.gdc.bak", "old"},
      {"transfer.gsh", "stash"},
      {"Reagents.GST", "storage"},
      {"formulas/hidden.gdc", ""},
      {"settings/hidden.gdc", ""},
      {"main/_Ann/levels_other/hidden.gdc", ""},
      {"user/notes.txt", ""},
  };
  for (const auto& [path, content] : files) d.write(path, content);
}
}  // namespace

TEST(SaveTree, FindsWhatThePagesWalkFinds) {
  TempDir d;
  gameFolder(d);
  SaveTree t = saveTree(real(d));
  EXPECT_EQ(paths(t), (std::vector<std::string>{"Reagents.GST", "main/_Ann/player.gdc", "main/_Bob/player.gdc", "transfer.gsh"}));
  EXPECT_EQ(t.played, (std::map<std::string, std::vector<int>>{{"main/_Ann", {1, 0}}}));
  EXPECT_EQ(t.files[1].size, 3u);
  EXPECT_GT(t.files[1].mtimeMs, 0);
  EXPECT_EQ(t.stamp.size(), 64u);
}

TEST(SaveTree, StampMovesWithWhatIsFoundOnly) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"a save rewritten", [](const TempDir& d) {
         d.write("main/_Ann/player.gdc", "ann, a level up");
         fs::last_write_time(d.path() / "main/_Ann/player.gdc", fs::file_time_type::clock::now() + std::chrono::hours(1));
       }, false},
      {"a file that is no save, and an empty folder", [](const TempDir& d) {
         d.write("main/_Ann/player.gdc.tmp", "half");
         fs::create_directories(d.path() / "main/_New");
       }, false},
      {"a fog file of a difficulty already played", [](const TempDir& d) { d.write("main/_Ann/levels_world001.map/Normal/quests.gdd"); }, false},
      {"a character folder with its save", [](const TempDir& d) { d.write("main/_Cid/player.gdc", "cid"); }, true},
      {"a save removed", [](const TempDir& d) { fs::remove(d.path() / "main/_Bob/player.gdc"); }, true},
      {"a character folder removed", [](const TempDir& d) { fs::remove_all(d.path() / "main/_Bob"); }, true},
      {"a difficulty played", [](const TempDir& d) { d.write("main/_Bob/levels_world001.map/Normal/map.fow"); }, true},
      {"a shared stash removed", [](const TempDir& d) { fs::remove(d.path() / "transfer.gsh"); }, true},
  };
  for (const Case& c : cases) {
    TempDir d;
    gameFolder(d);
    std::string before = saveTree(real(d)).stamp;
    c.change(d);
    SaveTree after = saveTree(real(d));
    EXPECT_EQ(after.stamp != before, c.moves) << c.what;
  }
}

TEST(SaveTree, KeepsToThePagesBounds) {
  TempDir d;
  d.write("1/2/3/4/5/player.gdc");    // in a folder five levels down: found
  d.write("1/2/3/4/5/6/player.gdc");  // six: not looked into
  d.write("1/2/3/4/5/levels_world001.map/Normal/map.fow");  // a world map folder is looked into at the last level too
  SaveTree t = saveTree(real(d));
  EXPECT_EQ(paths(t), (std::vector<std::string>{"1/2/3/4/5/player.gdc"}));
  EXPECT_EQ(t.played.count("1/2/3/4/5"), 1u);

  // Entries are counted as the walk meets them, depth first in name order;
  // past the bound it stops.
  TempDir e;
  for (const char* p : {"a/x.gdc", "a/y.gdc", "b/z.gdc", "c.gdc"}) e.write(p);
  EXPECT_EQ(paths(saveTree(real(e), {5, 4})), (std::vector<std::string>{"a/x.gdc", "a/y.gdc"}));
  EXPECT_EQ(paths(saveTree(real(e), {5, 5})), (std::vector<std::string>{"a/x.gdc", "a/y.gdc", "b/z.gdc"}));
}

TEST(SaveTree, FollowsLinksOnlyInsideTheRoot) {
  TempDir d, outside;
  outside.write("_Far/player.gdc");
  outside.write("far.gdc");
  d.write("main/_Ann/player.gdc");
  fs::create_directory_symlink(outside.path() / "_Far", d.path() / "main/_Far");
  fs::create_symlink(outside.path() / "far.gdc", d.path() / "main/far.gdc");
  fs::create_directory_symlink(d.path() / "main/_Ann", d.path() / "_Alias");  // inside: walked as the page would
  fs::create_directory_symlink(d.path() / "main", d.path() / "main/_Ann/up");  // back up: never walked
  fs::create_directory_symlink(d.path() / "gone", d.path() / "main/_Gone");
  EXPECT_EQ(paths(saveTree(real(d))), (std::vector<std::string>{"_Alias/player.gdc", "main/_Ann/player.gdc"}));
}

TEST(SaveTree, AFolderThatCantBeListedIsEmpty) {
  TempDir d;
  SaveTree t = saveTree(real(d) + "/missing");
  EXPECT_TRUE(t.files.empty());
  EXPECT_EQ(t.stamp, saveTree(real(d)).stamp);
}
