#pragma once
// The fuzz targets' test of an answer: one of the reader's own texts, or a
// crash that libFuzzer reports.
#include <cstdlib>
#include <initializer_list>
#include <string>

inline void require(bool ok) {
  if (!ok) std::abort();
}

// True when text is empty, equals one of exact, or starts with one of prefixes.
inline bool oneOf(const std::string& text, std::initializer_list<const char*> exact,
                  std::initializer_list<const char*> prefixes = {}) {
  if (text.empty()) return true;
  for (const char* e : exact)
    if (text == e) return true;
  for (const char* p : prefixes)
    if (text.rfind(p, 0) == 0) return true;
  return false;
}
