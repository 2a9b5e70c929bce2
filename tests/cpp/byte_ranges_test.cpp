// Which bytes a Range header asks for (RFC 9110, section 14).
#include <gtest/gtest.h>

#include "http/byte_ranges.h"

TEST(PlanRanges, Table) {
  using K = RangePlan::Kind;
  struct {
    const char* header;
    uint64_t size;
    K kind;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
  } cases[] = {
      {"bytes=0-15", 1000, K::Partial, {{0, 15}}},
      {"bytes=990-2000", 1000, K::Partial, {{990, 999}}},
      {"bytes=500-", 1000, K::Partial, {{500, 999}}},
      {"bytes=-100", 1000, K::Partial, {{900, 999}}},
      {"bytes=-5000", 1000, K::Partial, {{0, 999}}},
      {"BYTES = 0-1 , 4-5,", 1000, K::Partial, {{0, 1}, {4, 5}}},
      {"bytes=0-0,999-", 1000, K::Partial, {{0, 0}, {999, 999}}},
      {"bytes=0-1,2000-3000", 1000, K::Partial, {{0, 1}}},
      {"bytes=1000-", 1000, K::Unsatisfiable, {}},
      {"bytes=1000-1001,5000-", 1000, K::Unsatisfiable, {}},
      {"bytes=-0", 1000, K::Unsatisfiable, {}},
      {"bytes=0-", 0, K::Unsatisfiable, {}},
      {"bytes=-5", 0, K::Unsatisfiable, {}},
      {"bytes=99999999999999999999999-", 1000, K::Unsatisfiable, {}},
      {"bytes=0-99999999999999999999999", 1000, K::Partial, {{0, 999}}},
      {"items=0-1", 1000, K::Whole, {}},
      {"bytes=5-2", 1000, K::Whole, {}},
      {"bytes=-", 1000, K::Whole, {}},
      {"bytes=a-b", 1000, K::Whole, {}},
      {"bytes=", 1000, K::Whole, {}},
      {"bytes 0-1", 1000, K::Whole, {}},
      // Overlapping and adjacent ranges merge, in order of their start.
      {"bytes=0-5,3-10", 1000, K::Partial, {{0, 10}}},
      {"bytes=5-9,0-4", 1000, K::Partial, {{0, 9}}},
      {"bytes=500-,0-99", 1000, K::Partial, {{0, 99}, {500, 999}}},
      {"bytes=-100,0-,10-20", 1000, K::Partial, {{0, 999}}},
      {"bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16,18-18,20-20,22-22,24-24,26-26,28-28,30-30", 1000,
       K::Partial, {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},
                    {20, 20}, {22, 22}, {24, 24}, {26, 26}, {28, 28}, {30, 30}}},
      // Past sixteen ranges: the whole file, even when they would merge.
      {"bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16,18-18,20-20,22-22,24-24,26-26,28-28,30-30,32-32", 1000,
       K::Whole, {}},
      {"bytes=0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-,0-", 1000, K::Whole, {}},
  };
  for (auto& c : cases) {
    RangePlan p = planRanges(c.header, c.size);
    EXPECT_EQ(p.kind, c.kind) << c.header;
    std::vector<std::pair<uint64_t, uint64_t>> got;
    for (auto& r : p.ranges) got.push_back({r.first, r.last});
    EXPECT_EQ(got, c.ranges) << c.header;
  }
  EXPECT_EQ(contentRange({0, 15}, 1024), "bytes 0-15/1024");
}
