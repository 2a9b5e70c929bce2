// Release checks: version order, the manifest, the download's kind and digest.
#include <gtest/gtest.h>

#include <cctype>

#include "update/release_check.h"
#include "util/version_order.h"
#include "platform/release_crypto.h"

TEST(Newer, ComparesDottedNumbersPartByPart) {
  struct Case {
    const char *a, *b;
    bool newer;
  } cases[] = {
      {"1.10.0", "1.9.2", true}, {"1.9.2", "1.10.0", false}, {"1.4", "1.4.0", false}, {"1.4.0", "1.4", false},
      {"1.4.3", "1.4.3", false}, {"1.4.3.1", "1.4.3", true},  {"2", "1.99.99", true},  {"1.x", "1.0", false},
      {"1.5beta", "1.4", true},  {"", "0.0.1", false},        {"0.0.1", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(ReleaseCheck, OffersOnlyNewerVersionsWithPlainFileNames) {
  auto m = [](const char* version, const char* file) { return Manifest{version, "", file, ""}; };
  EXPECT_TRUE(offersUpdate(m("1.4.4", "cairnkeeper"), "1.4.3"));
  EXPECT_FALSE(offersUpdate(m("1.4.3", "cairnkeeper"), "1.4.3"));
  EXPECT_FALSE(offersUpdate(m("1.4.2", "cairnkeeper"), "1.4.3"));
  for (const char* file : {"", "sub/x.exe", "sub\\x.exe", "..x.exe", "x..exe"})
    EXPECT_FALSE(offersUpdate(m("9", file), "1.4.3")) << file;
}

TEST(ReleaseCheck, ManifestFieldsAndNonObjects) {
  auto m = parseManifest(R"({"version":"1.5","sha256":"AB","file":"f","sig":"00","extra":1})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.value.version, "1.5");
  EXPECT_EQ(m.value.sha256, "AB");
  EXPECT_EQ(m.value.file, "f");
  EXPECT_EQ(m.value.sig, "00");
  EXPECT_EQ(parseManifest(R"({"version":5})").value.version, "");
  for (const char* bad : {"", "[1]", "version 9", "\"text\""}) EXPECT_FALSE(parseManifest(bad).ok()) << bad;
}

TEST(ReleaseCheck, DownloadNeedsSizeMagicAndDigestInAnyCase) {
  std::string data(std::string(kExecutableMagic) + std::string((1u << 20) - kExecutableMagic.size(), 'x'));
  Manifest m{"9", platform::sha256Hex(data), "f", ""};
  EXPECT_TRUE(downloadAcceptable(m, data));
  Manifest upper = m;
  for (auto& c : upper.sha256) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(downloadAcceptable(upper, data));

  std::string shorter = data.substr(0, data.size() - 1);
  EXPECT_FALSE(downloadAcceptable({"9", platform::sha256Hex(shorter), "f", ""}, shorter));
  std::string wrongKind = "XX" + data.substr(2);
  EXPECT_FALSE(downloadAcceptable({"9", platform::sha256Hex(wrongKind), "f", ""}, wrongKind));
  EXPECT_FALSE(downloadAcceptable({"9", platform::sha256Hex("other"), "f", ""}, data));
}

TEST(ReleaseCheck, Sha256OfKnownText) {
  EXPECT_EQ(platform::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
