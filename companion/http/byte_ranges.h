#pragma once
// Byte ranges of HTTP (RFC 9110, section 14): which parts of a file of a
// known size a Range header asks for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive
  uint64_t length() const { return last - first + 1; }
};

struct RangePlan {
  enum Kind {
    Whole,          // no usable Range header: 200 with the whole file
    Partial,        // 206 with `ranges` (one: a plain body; several: multipart)
    Unsatisfiable,  // 416 with Content-Range "bytes */size"
  } kind = Whole;
  std::vector<ByteRange> ranges;
};

// More ranges than this in one header and the whole file is sent.
inline constexpr size_t kMaxRanges = 16;

// A header in another unit, with invalid syntax or with more than kMaxRanges
// ranges is ignored (Whole). Ranges that start at or past the end, and
// zero-length suffixes, are dropped; when none remain the request is
// Unsatisfiable. Ends past the file are clamped; the rest are put in order,
// and overlapping or adjacent ones merged.
RangePlan planRanges(std::string_view header, uint64_t size);

// "bytes 0-15/1024"
std::string contentRange(const ByteRange& r, uint64_t size);
