#include "live/pattern.h"

#include <algorithm>

std::optional<std::size_t> findPattern(ByteView window, std::initializer_list<int> pattern, std::size_t need) {
  std::size_t span = std::max(need, pattern.size());
  for (std::size_t p = 0; p + span <= window.size(); p++) {
    std::size_t i = 0;
    for (int b : pattern) {
      if (b != kAny && window[p + i] != b) break;
      i++;
    }
    if (i == pattern.size()) return p;
  }
  return std::nullopt;
}
