// Whether a client takes the page gzip-compressed.
#include <gtest/gtest.h>

#include "page/accept_encoding.h"

TEST(AcceptsGzip, Table) {
  struct {
    const char* header;
    bool gzip;
  } cases[] = {
      {"gzip, deflate, br, zstd", true},  // Chromium
      {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
      {"GZip", true},
      {"x-gzip", true},
      {"*", true},
      {"", false},
      {"identity", false},
      {"br, deflate", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;q=0.001", true},
      {"*, gzip;q=0", false},
      {"*;q=0", false},
      {"gzipx, xgzip", false},
  };
  for (auto& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
}
