#include "files/save_head.h"

#include <cstdint>

#include "fs/read_only_file.h"

namespace {
uint32_t word(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return uint32_t(uint8_t(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
}  // namespace

bool isSaveHead(std::string_view h) {
  if (h.size() < kSaveHeadSize) return false;
  uint32_t seed = word(h, 0) ^ 0x55555555u;
  return (word(h, 4) ^ seed) == 0x58434447u;  // "GDCX"
}

bool looksLikeSave(const std::string& path) {
  auto f = ReadOnlyFile::open(path);
  if (!f.ok()) return false;
  char h[kSaveHeadSize];
  return f.value->readAt(0, h, sizeof h) == int64_t(sizeof h) && isSaveHead({h, sizeof h});
}
