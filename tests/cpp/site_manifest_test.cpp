// The page manifest's pure parts: which manifests parse, the exact signed
// text, and which files match. Signatures are checked end to end in
// tests/companion/site.test.mjs.
#include <gtest/gtest.h>

#include "page/site_manifest.h"
#include "platform/release_crypto.h"

namespace {
const std::string kDigest(64, 'a');
std::string withFile(const std::string& name, const std::string& sha = kDigest) {
  return R"({"version":"1.4.3","files":[{"name":")" + name + R"(","sha256":")" + sha + R"("}],"sig":"00"})";
}
}  // namespace

TEST(SiteManifest, ParsesOnlyPlainNamesAndWholeDigests) {
  auto m = parseSiteManifest(withFile("assets/img/logo-2_x.webp"));
  ASSERT_TRUE(m.ok()) << m.err;
  EXPECT_EQ(m.value.version, "1.4.3");
  ASSERT_EQ(m.value.files.size(), 1u);
  EXPECT_EQ(m.value.files[0].name, "assets/img/logo-2_x.webp");
  EXPECT_EQ(m.value.sig, "00");

  // Names that would leave the folder or break a line of the signed text,
  // digests that are not 64 hexadecimal digits, and shapes that aren't a manifest.
  const std::string bad[] = {
      withFile(""), withFile("../x"), withFile("assets/../x"), withFile("/etc/x"), withFile("a\\\\b"),
      withFile("a b"), withFile("a\\nb"), withFile("index.html", std::string(63, 'a')),
      withFile("index.html", std::string(64, 'g')), R"({"version":"1","files":{}})", R"({"version":"1"})",
      R"({"files":[1]})", "[]", "site", R"({"files":[]} x)",
  };
  for (const auto& text : bad) EXPECT_FALSE(parseSiteManifest(text).ok()) << text;
}

TEST(SiteManifest, SignedTextListsEachFileInOrderWithItsDigestInLowerCase) {
  SiteManifest m{"1.5", {{"index.html", std::string(64, 'A')}, {"assets/a.png", std::string(64, 'b')}}, ""};
  EXPECT_EQ(siteSignedText(m), "cairnkeeper-site\n1.5\nindex.html " + std::string(64, 'a') + "\nassets/a.png " +
                                   std::string(64, 'b') + "\n");
}

TEST(SiteManifest, FilesMatchByNameAndDigest) {
  SiteManifest m{"1.5", {{"index.html", platform::sha256Hex("page")}}, ""};
  EXPECT_EQ(siteFileProblem(m, "index.html", "page"), "");
  EXPECT_EQ(siteFileProblem(m, "index.html", "other"), "index.html: checksum mismatch");
  EXPECT_EQ(siteFileProblem(m, "assets/a.png", "page"), "assets/a.png: not in site.json");
}
