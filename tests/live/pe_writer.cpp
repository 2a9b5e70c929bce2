#include "live/pe_writer.h"

#include <algorithm>

namespace testpe {

void put(Bytes& b, std::size_t off, std::uint64_t v, int width) {
  if (b.size() < off + std::size_t(width)) b.resize(off + std::size_t(width));
  for (int i = 0; i < width; i++) b[off + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

namespace {
constexpr std::uint16_t kOptionalHeaderSize = 240;  // PE32+ with 16 data directories
constexpr std::size_t kSectionHeader = 40;

// The export directory, its three tables and the names, as one section's bytes.
Bytes exportSection(std::uint32_t rva, const std::map<std::string, std::uint32_t>& exports) {
  std::uint32_t n = std::uint32_t(exports.size());
  std::uint32_t funcs = 40, names = funcs + 4 * n, ords = names + 4 * n, strings = ords + 2 * n;
  Bytes b(strings);
  put(b, 20, n, 4);  // NumberOfFunctions
  put(b, 24, n, 4);  // NumberOfNames
  put(b, 28, rva + funcs, 4);
  put(b, 32, rva + names, 4);
  put(b, 36, rva + ords, 4);
  std::uint32_t i = 0;
  for (const auto& [name, target] : exports) {
    put(b, funcs + 4 * i, target, 4);
    put(b, names + 4 * i, rva + std::uint32_t(b.size()), 4);
    put(b, ords + 2 * i, i, 2);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    i++;
  }
  return b;
}
}  // namespace

Bytes writePE(const std::vector<Section>& sections, std::uint32_t exportRva,
              const std::map<std::string, std::uint32_t>& exports) {
  std::vector<Section> all = sections;
  all.push_back({exportRva, exportSection(exportRva, exports), 0});

  Bytes f(kHeaderSize);
  f[0] = 'M';
  f[1] = 'Z';
  put(f, 0x3C, kNtOffset, 4);
  put(f, kNtOffset, 0x4550, 4);                      // "PE\0\0"
  put(f, kNtOffset + 4, 0x8664, 2);                  // x86-64
  put(f, kNtOffset + 6, all.size(), 2);              // NumberOfSections
  put(f, kNtOffset + 20, kOptionalHeaderSize, 2);    // SizeOfOptionalHeader
  put(f, kNtOffset + 24, 0x20B, 2);                  // PE32+
  put(f, kNtOffset + 24 + 108, 16, 4);               // NumberOfRvaAndSizes
  put(f, kNtOffset + 136, exportRva, 4);             // export directory
  put(f, kNtOffset + 140, all.back().raw.size(), 4);
  std::uint32_t imageEnd = kHeaderSize;
  for (const Section& s : all)
    imageEnd = std::max(imageEnd, s.rva + std::max<std::uint32_t>(s.virtualSize, std::uint32_t(s.raw.size())));
  put(f, kNtOffset + 24 + 56, (imageEnd + 0xFFF) & ~0xFFFu, 4);  // SizeOfImage
  std::size_t table = kNtOffset + 24 + kOptionalHeaderSize;
  for (std::size_t i = 0; i < all.size(); i++) {
    const Section& s = all[i];
    std::size_t h = table + i * kSectionHeader;
    std::uint32_t raw = std::uint32_t(s.raw.size());
    put(f, h + 8, s.virtualSize ? s.virtualSize : raw, 4);
    put(f, h + 12, s.rva, 4);
    put(f, h + 16, raw, 4);
    put(f, h + 20, s.rva, 4);  // PointerToRawData: the file mirrors the memory layout
    if (f.size() < s.rva + raw) f.resize(s.rva + raw);
    std::copy(s.raw.begin(), s.raw.end(), f.begin() + s.rva);
  }
  return f;
}

}  // namespace testpe
