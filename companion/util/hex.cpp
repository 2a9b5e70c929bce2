#include "util/hex.h"

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Result<std::string> unhex(std::string_view hex) {
  if (hex.size() % 2) return Result<std::string>::fail("odd number of hexadecimal digits");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return Result<std::string>::fail("not hexadecimal");
    out.push_back(char(hi * 16 + lo));
  }
  return {out, ""};
}
