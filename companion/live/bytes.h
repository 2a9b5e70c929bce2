#pragma once
// Byte buffers of the live reader: little-endian reads at checked offsets and
// the "% x" form that diagnostics print bytes in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// True when n bytes from off lie inside a buffer of the given size.
inline bool fits(std::size_t size, std::uint64_t off, std::uint64_t n) { return off <= size && n <= size - off; }

// Little-endian reads; the caller has checked the offset with fits().
inline std::uint64_t le(ByteView b, std::size_t off, int width) {
  std::uint64_t v = 0;
  for (int i = width - 1; i >= 0; i--) v = v << 8 | b[off + std::size_t(i)];
  return v;
}
inline std::uint16_t le16(ByteView b, std::size_t off) { return std::uint16_t(le(b, off, 2)); }
inline std::uint32_t le32(ByteView b, std::size_t off) { return std::uint32_t(le(b, off, 4)); }
inline std::uint64_t le64(ByteView b, std::size_t off) { return le(b, off, 8); }

// Two-digit lowercase hexadecimal numbers separated by single spaces.
inline std::string spacedHex(ByteView b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < b.size(); i++) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}
