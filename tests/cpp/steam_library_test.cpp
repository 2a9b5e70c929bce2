// Steam's libraryfolders.vdf: the library lines and the list they give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "fs/path_clean.h"
#include "files/steam_library.h"
#include "temp_dir.h"

TEST(VdfLibraryPath, MatchesTheLibraryLinePattern) {
  // The pattern this matcher stands in for, as the oracle on short lines.
  const std::regex pattern(R"re(^\s*"path"\s+"(.+)"\s*$)re");
  const char* lines[] = {
      "\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"",
      "\"path\" \"/home/u/.local/share/Steam\"  ",
      "\"path\"\"C:\\\\x\"",
      "\"path\" \"\"",
      "\"path\" \"a\"b\"",
      "\"path\" \"\"\"",
      "\"label\" \"x\"",
      "  \"path\"  \"x\" y",
      "\"Path\" \"x\"",
      "\"path\" \"x",
      "",
  };
  for (const char* line : lines) {
    std::cmatch m;
    auto got = vdfLibraryPath(line);
    bool want = std::regex_match(line, m, pattern);
    EXPECT_EQ(got.has_value(), want) << line;
    if (want && got) {
      std::string unescaped = std::regex_replace(m[1].str(), std::regex(R"(\\\\)"), "\\");
      EXPECT_EQ(*got, unescaped) << line;
    }
  }
  EXPECT_EQ(vdfLibraryPath("\"path\" \"D:\\\\\\\\x\""), "D:\\\\x");
  // A line far longer than any path is still matched in linear time.
  std::string longLine = "\"path\" \"" + std::string(1 << 20, 'a') + "\"";
  EXPECT_EQ(vdfLibraryPath(longLine)->size(), size_t(1) << 20);
}

TEST(SteamLibraries, ReadsTheFileAndKeepsEachFolderOnce) {
  TempDir steam;
  std::string self = steam.str();
  // The Steam folder itself with a trailing separator, a library with doubled
  // backslashes and again in other letter case, then a line too long to read.
  auto vdf = steam.write("steamapps/libraryfolders.vdf",
                         "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n"
                         "\t\t\"path\"\t\t\"" + self + "/\"\r\n"
                         "\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\r\n"
                         "\t\t\"path\"\t\t\"d:\\\\steamlibrary\"\r\n"
                         "\t\t\"label\"\t\t\"\"\r\n"
                         "\t\t\"path\"\t\t\"" + std::string(70000, 'x') + "\"\n"
                         "\t\t\"path\"\t\t\"/after/the/long/line\"\n}\n");
  auto libs = steamLibraries(self);
  ASSERT_EQ(libs.size(), 2u);
  EXPECT_EQ(libs[0], self);
  EXPECT_EQ(libs[1], "D:\\SteamLibrary");
  EXPECT_EQ(joinFs(joinFs(joinFs(libs[1], "steamapps", PathStyle::Windows), "common", PathStyle::Windows), "Grim Dawn",
                   PathStyle::Windows),
            "D:\\SteamLibrary\\steamapps\\common\\Grim Dawn");

  std::filesystem::remove(vdf);
  EXPECT_EQ(steamLibraries(self), std::vector<std::string>{self});
}
