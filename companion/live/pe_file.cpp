#include "live/pe_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fs/paths.h"

namespace {
constexpr std::size_t kMinSize = 1024;
constexpr std::size_t kSectionHeader = 40;
constexpr std::size_t kExportDirectory = 40;

std::string damaged(const char* what) { return std::string("damaged module file (") + what + " outside the file)"; }

Result<Bytes> readWhole(const std::string& path) {
  std::error_code ec;
  auto p = toPath(path);
  auto size = std::filesystem::file_size(p, ec);
  if (ec) return Result<Bytes>::fail("open " + path + ": " + ec.message());
  Bytes d(size);
  std::ifstream f(p, std::ios::binary);
  if (!f.read(reinterpret_cast<char*>(d.data()), std::streamsize(size)))
    return Result<Bytes>::fail("read " + path + ": couldn't read the whole file");
  return {std::move(d), ""};
}

// Fills pe.exp from the export directory at dirOff.
std::string readExports(peFile& pe, std::uint32_t dirOff) {
  ByteView d = pe.d;
  if (!fits(d.size(), dirOff, kExportDirectory)) return damaged("export directory");
  std::uint32_t count = le32(d, dirOff + 24);
  if (count == 0) return "";
  std::uint32_t funcs = fileOffset(pe, le32(d, dirOff + 28));
  std::uint32_t names = fileOffset(pe, le32(d, dirOff + 32));
  std::uint32_t ords = fileOffset(pe, le32(d, dirOff + 36));
  if (funcs == 0 || names == 0 || ords == 0 || !fits(d.size(), names, 4ull * count) ||
      !fits(d.size(), ords, 2ull * count))
    return damaged("export table");
  for (std::uint32_t i = 0; i < count; i++) {
    std::uint32_t nameOff = fileOffset(pe, le32(d, names + 4ull * i));
    if (nameOff == 0 || nameOff >= d.size()) return damaged("export name");
    std::uint64_t fn = funcs + 4ull * le16(d, ords + 2ull * i);
    if (!fits(d.size(), fn, 4)) return damaged("export table");
    const auto* start = d.data() + nameOff;
    const auto* end = std::find(start, d.data() + d.size(), std::uint8_t(0));
    pe.exp[std::string(start, end)] = le32(d, std::size_t(fn));
  }
  return "";
}
}  // namespace

std::uint32_t fileOffset(const peFile& pe, std::uint32_t rva) {
  for (const auto& s : pe.secs) {
    std::uint64_t span = std::max(s.virtualSize, s.sizeOfRawData);
    if (s.virtualAddress <= rva && rva < s.virtualAddress + span) return rva - s.virtualAddress + s.pointerToRawData;
  }
  return 0;
}

Result<peFile> parsePE(Bytes bytes) {
  using R = Result<peFile>;
  if (bytes.size() < kMinSize) return R::fail("not a PE file");
  peFile pe;
  pe.d = std::move(bytes);
  ByteView d = pe.d;
  std::uint64_t nt = le32(d, 0x3C);
  // The export directory's entry (nt + 136) is the last header field read.
  if (!fits(d.size(), nt, 140)) return R::fail(damaged("headers"));
  std::uint16_t sections = le16(d, nt + 6);
  std::uint64_t table = nt + 24 + le16(d, nt + 20);
  if (!fits(d.size(), table, std::uint64_t(sections) * kSectionHeader)) return R::fail(damaged("section table"));
  for (std::uint16_t i = 0; i < sections; i++) {
    std::size_t h = table + std::size_t(i) * kSectionHeader;
    pe.secs.push_back({le32(d, h + 12), le32(d, h + 8), le32(d, h + 20), le32(d, h + 16)});
  }
  std::uint32_t dirOff = fileOffset(pe, le32(d, nt + 136));
  if (dirOff == 0) return R::fail("no exports");
  if (auto err = readExports(pe, dirOff); !err.empty()) return R::fail(err);
  return {std::move(pe), ""};
}

Result<peFile> openPE(const std::string& path) {
  auto file = readWhole(path);
  if (!file.ok()) return Result<peFile>::fail(file.err);
  return parsePE(std::move(file.value));
}

Result<CodeStart> code(const peFile& pe, const std::string& name, std::size_t n) {
  auto it = pe.exp.find(name);
  if (it == pe.exp.end()) return Result<CodeStart>::fail("symbol not found: " + name);
  std::uint32_t off = fileOffset(pe, it->second);
  if (off == 0 || !fits(pe.d.size(), off, n)) return Result<CodeStart>::fail("bad symbol: " + name);
  return {{it->second, ByteView(pe.d).subspan(off, n)}, ""};
}
