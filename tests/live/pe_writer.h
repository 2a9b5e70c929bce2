#pragma once
// Writes small 64-bit module files (PE32+) for tests: sections and exports,
// nothing else. Each section's file offset equals its RVA, so a file mapped
// whole at offset 0 puts every RVA at base + RVA, as a loader would.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "live/bytes.h"

namespace testpe {

struct Section {
  std::uint32_t rva = 0;
  Bytes raw;                      // the section's bytes in the file
  std::uint32_t virtualSize = 0;  // 0: the size of raw
};

inline constexpr std::uint32_t kHeaderSize = 0x400;
inline constexpr std::uint32_t kNtOffset = 0x80;

// Sections in the given order (RVAs ascending, none below kHeaderSize), then
// an export section at exportRva holding the exports.
Bytes writePE(const std::vector<Section>& sections, std::uint32_t exportRva,
              const std::map<std::string, std::uint32_t>& exports);

// Little-endian stores into a byte buffer, growing it as needed.
void put(Bytes& b, std::size_t off, std::uint64_t v, int width);

}  // namespace testpe
