#include "http/entity_tag.h"

#include <cstdint>

#include "util/text.h"

std::string entityTag(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return format("\"%zx-%016llx\"", bytes.size(), static_cast<unsigned long long>(h));
}

bool tagMatches(std::string_view ifNoneMatch, std::string_view tag) {
  if (trimSpace(ifNoneMatch) == "*") return true;
  while (!ifNoneMatch.empty()) {
    size_t comma = ifNoneMatch.find(',');
    std::string one = trimSpace(ifNoneMatch.substr(0, comma));
    if (one.rfind("W/", 0) == 0) one.erase(0, 2);
    if (one == tag) return true;
    if (comma == std::string_view::npos) break;
    ifNoneMatch.remove_prefix(comma + 1);
  }
  return false;
}
