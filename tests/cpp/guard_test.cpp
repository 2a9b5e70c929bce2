// The guard's effect on the activity values: only accepted API requests count.
#include <gtest/gtest.h>

#include "http/activity.h"
#include "http/guard.h"

namespace {
Req request(const std::string& path, const std::string& host, const std::string& xck) {
  Req r;
  r.path = path;
  r.headers.emplace("Host", host);
  if (!xck.empty()) r.headers.emplace("X-CK", xck);
  return r;
}
}  // namespace

TEST(Guard, StampsActivityOnlyForAcceptedApiRequests) {
  struct {
    const char* path;
    const char* host;
    const char* xck;
    bool passes;
    bool stamps;
  } cases[] = {
      {"/", "127.0.0.1:47819", "", true, false},
      {"/assets/logo.webp", "127.0.0.1:47819", "1", true, false},
      {"/api/info", "127.0.0.1:47819", "1", true, true},
      {"/api/quit", "localhost:47819", "1", true, true},  // stamps even when the router then refuses the method
      {"/api/info", "127.0.0.1:47819", "", false, false},
      {"/api/info", "evil:47819", "1", false, false},
  };
  for (auto& c : cases) {
    Activity activity(Clock::now() - std::chrono::seconds(1));
    auto before = activity.read(Clock::now());
    Res res;
    EXPECT_EQ(guard(activity, request(c.path, c.host, c.xck), res), c.passes) << c.path << " " << c.host;
    auto after = activity.read(Clock::now());
    EXPECT_EQ(after.windowSeen, c.stamps) << c.path;
    EXPECT_EQ(after.idle < before.idle, c.stamps) << c.path;
    if (c.passes) {
      EXPECT_EQ(res.get_header_value("Cache-Control"), "no-store");
      EXPECT_EQ(res.get_header_value("X-Content-Type-Options"), "nosniff");
    } else {
      EXPECT_EQ(res.status, 403);
      EXPECT_EQ(res.body, "forbidden\n");
    }
  }
}
