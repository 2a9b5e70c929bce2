// Opening a file beneath its root: a link swapped into the path after it was
// checked is refused, never followed out.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs/read_only_file.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {
std::string content(ReadOnlyFile& f) {
  std::string s(64, '\0');
  s.resize(size_t(f.readAt(0, s.data(), s.size())));
  return s;
}
}  // namespace

TEST(OpenBeneath, RefusesLinksSwappedIntoThePath) {
  TempDir root, outside;
  root.write("d/x.gdc", "in");
  outside.write("x.gdc", "out");
  std::string path = root.str() + "/d/x.gdc";
  auto opened = ReadOnlyFile::openBeneath(root.str(), path);
  ASSERT_TRUE(opened.ok()) << opened.err;
  EXPECT_EQ(content(*opened.value), "in");

  // The folder exchanged for a link out, as between the check and the open.
  fs::rename(root.path() / "d", root.path() / "kept");
  fs::create_directory_symlink(outside.path(), root.path() / "d");
  ASSERT_TRUE(ReadOnlyFile::open(path).ok());  // by name it now leads out
  auto swapped = ReadOnlyFile::openBeneath(root.str(), path);
  EXPECT_EQ(swapped.err, "open " + path + ": leads out of its folder");

  // The file itself a link, and a path that isn't beneath the root at all.
  fs::remove(root.path() / "d");
  fs::rename(root.path() / "kept", root.path() / "d");
  fs::remove(root.path() / "d/x.gdc");
  fs::create_symlink(outside.path() / "x.gdc", root.path() / "d/x.gdc");
  EXPECT_FALSE(ReadOnlyFile::openBeneath(root.str(), path).ok());
  std::string away = outside.str() + "/x.gdc";
  EXPECT_EQ(ReadOnlyFile::openBeneath(root.str(), away).err, "open " + away + ": leads out of its folder");
  EXPECT_FALSE(ReadOnlyFile::openBeneath(root.str(), root.str() + "/d/missing.gdc").ok());
}
