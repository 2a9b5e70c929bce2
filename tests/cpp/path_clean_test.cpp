// Path cleaning in both styles, the duplicate test, command-line quoting, and
// the lexical resolution of API paths under a root.
#include <gtest/gtest.h>

#include "fs/path_clean.h"
#include "files/resolve.h"
#include "util/windows_quote.h"

using W = PathStyle;

TEST(CleanFsPath, Table) {
  struct {
    W style;
    const char* in;
    const char* out;
  } cases[] = {
      {W::Posix, "", "."},
      {W::Posix, "/a//b/./c/", "/a/b/c"},
      {W::Posix, "/../a/../../b", "/b"},
      {W::Posix, "a/../../b", "../b"},
      {W::Posix, "a\\b", "a\\b"},
      {W::Windows, "", "."},
      {W::Windows, "C:/Program Files (x86)//Steam/", "C:\\Program Files (x86)\\Steam"},
      {W::Windows, "c:\\a\\.\\b\\..\\c", "c:\\a\\c"},
      {W::Windows, "C:\\..\\x", "C:\\x"},
      {W::Windows, "C:\\", "C:\\"},
      {W::Windows, "\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y"},
      {W::Windows, "//srv/share/", "\\\\srv\\share\\"},
      {W::Windows, "D:\\SteamLibrary\\", "D:\\SteamLibrary"},
  };
  for (auto& c : cases) EXPECT_EQ(cleanFsPath(c.in, c.style), c.out) << c.in;
}

TEST(JoinAndParent, NeverLetTheNameReplaceTheFolder) {
  EXPECT_EQ(joinFs("D:\\Games\\GD", "C:\\Windows", W::Windows), "D:\\Games\\GD\\C:\\Windows");
  EXPECT_EQ(joinFs("/games/gd", "/etc/passwd", W::Posix), "/games/gd/etc/passwd");
  EXPECT_EQ(joinFs("/games/gd", "", W::Posix), "/games/gd");
  EXPECT_EQ(parentDir("C:\\Games\\Grim Dawn\\x64\\Grim Dawn.exe", W::Windows), "C:\\Games\\Grim Dawn\\x64");
  EXPECT_EQ(parentDir("C:\\Grim Dawn.exe", W::Windows), "C:\\");
  EXPECT_EQ(parentDir("Grim Dawn.exe", W::Windows), ".");
  EXPECT_EQ(parentDir("/opt/gd/Grim Dawn.exe", W::Posix), "/opt/gd");
}

TEST(ContainsFold, CleansBothSidesAndIgnoresCase) {
  std::vector<std::string> list{"C:\\Program Files (x86)\\Steam", "D:/SteamLibrary/"};
  EXPECT_TRUE(containsFold(list, "c:/program files (x86)/steam/", W::Windows));
  EXPECT_TRUE(containsFold(list, "D:\\steamlibrary\\.\\", W::Windows));
  EXPECT_TRUE(containsFold(list, "D:\\Other\\..\\SteamLibrary", W::Windows));
  EXPECT_FALSE(containsFold(list, "E:\\SteamLibrary", W::Windows));
  EXPECT_FALSE(containsFold({}, "C:\\", W::Windows));
}

TEST(QuoteWindowsArg, ReadsBackUnchanged) {
  EXPECT_EQ(quoteWindowsArg("C:\\Users\\me"), "C:\\Users\\me");
  EXPECT_EQ(quoteWindowsArg("C:\\Program Files\\Grim Dawn"), "\"C:\\Program Files\\Grim Dawn\"");
  EXPECT_EQ(quoteWindowsArg("D:\\My Games\\"), "\"D:\\My Games\\\\\"");
  EXPECT_EQ(quoteWindowsArg("a \\\"b"), "\"a \\\\\\\"b\"");
  EXPECT_EQ(quoteWindowsArg(""), "\"\"");
}

// Every spelling of a climb out of the root; `%2e%2e` arrives decoded by the server.
TEST(ResolveUnder, TraversalTable) {
  struct {
    const char* rel;
    const char* posix;    // under /r, or nullptr for "bad path"
    const char* windows;  // under C:\r
  } cases[] = {
      {"", "/r", "C:\\r"},
      {"main/_Hero/player.gdc", "/r/main/_Hero/player.gdc", "C:\\r\\main\\_Hero\\player.gdc"},
      {"main\\_Hero\\player.gdc", "/r/main/_Hero/player.gdc", "C:\\r\\main\\_Hero\\player.gdc"},
      {"../x.gdc", nullptr, nullptr},
      {"a/../../x", nullptr, nullptr},
      {"..\\..\\Windows\\win.ini", nullptr, nullptr},
      {"a/../b", nullptr, nullptr},
      {"x..y.gdc", nullptr, nullptr},
      {"..hidden", nullptr, nullptr},
      {"/etc/passwd", "/r/etc/passwd", "C:\\r\\etc\\passwd"},
      {"C:\\Windows\\win.ini", "/r/C:/Windows/win.ini", "C:\\r\\C:\\Windows\\win.ini"},
      {"\\\\server\\share\\x", "/r/server/share/x", "C:\\r\\server\\share\\x"},
      {"./a//b/", "/r/a/b", "C:\\r\\a\\b"},
      {"%2e%2e/x", "/r/%2e%2e/x", "C:\\r\\%2e%2e\\x"},
  };
  for (auto& c : cases) {
    auto p = resolveUnder("/r", c.rel, W::Posix);
    auto w = resolveUnder("C:\\r", c.rel, W::Windows);
    if (c.posix) EXPECT_EQ(p.value, c.posix) << c.rel;
    else EXPECT_EQ(p.err, "bad path") << c.rel;
    if (c.windows) EXPECT_EQ(w.value, c.windows) << c.rel;
    else EXPECT_EQ(w.err, "bad path") << c.rel;
  }
  EXPECT_EQ(resolveUnder("/r", std::string("x.txt\0.gdc", 10), W::Posix).err, "bad path");
}
