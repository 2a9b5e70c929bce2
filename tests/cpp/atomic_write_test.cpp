#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "fs/atomic_write.h"

namespace fs = std::filesystem;

TEST(WriteAtomic, ReplacesTheFileAndLeavesNoTemporary) {
  fs::path dir = fs::temp_directory_path() / ("ck-atomic-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::string path = (dir / "data.js").string();
  auto read = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(writeAtomic(path, "first"), "");
  EXPECT_EQ(read(), "first");
  EXPECT_EQ(writeAtomic(path, std::string(3 << 20, 'b')), "");
  EXPECT_EQ(read(), std::string(3 << 20, 'b'));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_NE(writeAtomic((dir / "missing" / "x.js").string(), "x"), "");
  fs::remove_all(dir);
}
