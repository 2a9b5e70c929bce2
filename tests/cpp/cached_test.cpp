// Discovered folders kept between requests: remade on the timer, after a miss
// (unless just made), and on demand.
#include <gtest/gtest.h>

#include "files/cached.h"

using namespace std::chrono_literals;

TEST(Cached, KeptUntilOldThenRemadeAfterMissOnlyOnceMinAgePassed) {
  Cached<int>::Clock::time_point now{};
  int made = 0;
  Cached<int> c([&] { return ++made; }, 10s, 1s, [&] { return now; });

  EXPECT_EQ(c.get(), 1);
  now += 9s;
  EXPECT_EQ(c.get(), 1);  // kept: no walk per request
  now += 1s;
  EXPECT_EQ(c.get(), 2);  // the timer ran out

  now += 500ms;
  EXPECT_EQ(c.afterMiss(), 2);  // a miss right after making it keeps it: repeated misses stay cheap
  now += 500ms;
  EXPECT_EQ(c.afterMiss(), 3);
  EXPECT_EQ(c.get(), 3);  // the remade value is kept from then on

  EXPECT_EQ(c.fresh(), 4);
  EXPECT_EQ(c.fresh(), 5);
  EXPECT_EQ(made, 5);
}
