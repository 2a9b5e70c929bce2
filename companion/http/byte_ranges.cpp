#include "http/byte_ranges.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "util/text.h"

namespace {
constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits; numbers too large to hold saturate, which no file reaches.
std::optional<uint64_t> digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    unsigned d = unsigned(c - '0');
    v = v > (kHuge - d) / 10 ? kHuge : v * 10 + d;
  }
  return v;
}

struct Spec {
  std::optional<uint64_t> first, last;  // no first: a suffix of `last` bytes
};

std::optional<Spec> parseSpec(std::string_view s) {
  size_t dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  Spec spec;
  std::string_view a = s.substr(0, dash), b = s.substr(dash + 1);
  if (!a.empty() && !(spec.first = digits(a))) return std::nullopt;
  if (!b.empty() && !(spec.last = digits(b))) return std::nullopt;
  if (!spec.first && !spec.last) return std::nullopt;
  if (spec.first && spec.last && *spec.last < *spec.first) return std::nullopt;
  return spec;
}
}  // namespace

RangePlan planRanges(std::string_view header, uint64_t size) {
  RangePlan plan;
  header = trimmed(header);
  size_t eq = header.find('=');
  if (eq == std::string_view::npos || !equalFold(trimmed(header.substr(0, eq)), "bytes")) return plan;

  std::vector<Spec> specs;
  std::string_view rest = header.substr(eq + 1);
  for (size_t at = 0; at <= rest.size();) {
    size_t comma = rest.find(',', at);
    if (comma == std::string_view::npos) comma = rest.size();
    std::string_view item = trimmed(rest.substr(at, comma - at));
    at = comma + 1;
    if (item.empty()) continue;  // empty list elements are allowed
    auto spec = parseSpec(item);
    if (!spec) return plan;
    specs.push_back(*spec);
  }
  // Past a few ranges the request is answered whole, as established servers
  // do: a long list only multiplies the reply's size and the work.
  if (specs.empty() || specs.size() > kMaxRanges) return plan;

  for (const auto& s : specs) {
    if (!s.first) {
      if (*s.last == 0 || size == 0) continue;
      uint64_t n = std::min(*s.last, size);
      plan.ranges.push_back({size - n, size - 1});
    } else if (*s.first < size) {
      plan.ranges.push_back({*s.first, s.last ? std::min(*s.last, size - 1) : size - 1});
    }
  }
  if (plan.ranges.empty()) {
    plan.kind = RangePlan::Unsatisfiable;
    return plan;
  }
  // Overlapping and adjacent ranges become one, so no byte is sent twice.
  std::sort(plan.ranges.begin(), plan.ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  std::vector<ByteRange> merged;
  for (const auto& r : plan.ranges) {
    if (!merged.empty() && r.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, r.last);
    else
      merged.push_back(r);
  }
  plan.ranges = std::move(merged);
  plan.kind = RangePlan::Partial;
  return plan;
}

std::string contentRange(const ByteRange& r, uint64_t size) {
  return "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "/" + std::to_string(size);
}
