// The pure parts of the page refresh: the page marker and the asset list.
#include <gtest/gtest.h>

#include "page/site_refresh.h"

TEST(SiteRefresh, PageMarker) {
  EXPECT_TRUE(hasPageMarker("<title>Cairnkeeper · tracker</title>"));
  EXPECT_FALSE(hasPageMarker("<title>Sign in to the hotel Wi-Fi</title>"));
  EXPECT_FALSE(hasPageMarker("cairnkeeper"));  // the marker is case-sensitive bytes
  EXPECT_FALSE(hasPageMarker(""));
}

TEST(SiteRefresh, AssetsInOrderDistinctAndInside) {
  std::string page = R"(<link rel=icon href="assets/logo.webp">
    <img src='assets/skull.webp'> url(assets/img/grave.webp) assets/logo.webp
    assets/../secret.png assets/a..b.png assets/notes.txt ASSETS/big.PNG
    "assets/app-icon.png?v=2" assets/font.woff2 assets/x.jpeg)";
  std::vector<std::string> want = {"assets/logo.webp", "assets/skull.webp", "assets/img/grave.webp",
                                   "assets/app-icon.png", "assets/font.woff2", "assets/x.jpeg"};
  EXPECT_EQ(assetPaths(page), want);
}
