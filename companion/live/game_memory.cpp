#include "live/game_memory.h"

namespace {
constexpr std::size_t kStringObject = 32;
constexpr std::size_t kInPlace = 16;  // capacities below this keep the characters inside the object
}  // namespace

Result<Bytes> mem(GameMemory& m, std::uint64_t addr, std::size_t n) {
  if (n == 0) return {};
  if (addr < kLowestAddress) return Result<Bytes>::fail("bad pointer");
  Bytes b(n);
  if (auto err = m.readInto(addr, b.data(), n); !err.empty()) return Result<Bytes>::fail(err);
  return {std::move(b), ""};
}

Result<std::uint64_t> memNumber(GameMemory& m, std::uint64_t addr, int width) {
  auto b = mem(m, addr, std::size_t(width));
  if (!b.ok()) return Result<std::uint64_t>::fail(b.err);
  return {le(b.value, 0, width), ""};
}

Result<std::string> str(GameMemory& m, std::uint64_t addr) {
  using R = Result<std::string>;
  auto obj = mem(m, addr, kStringObject);
  if (!obj.ok()) return R::fail(obj.err);
  std::uint64_t size = le64(obj.value, 16), capacity = le64(obj.value, 24);
  // An in-place text longer than the object's 16 bytes of room is as bad as an oversized one.
  if (size > kMaxString || (capacity < kInPlace && size >= kInPlace)) return R::fail("bad string");
  if (capacity < kInPlace) return {std::string(obj.value.begin(), obj.value.begin() + std::ptrdiff_t(size)), ""};
  if (size == 0) return {};
  auto text = mem(m, le64(obj.value, 0), size);
  if (!text.ok()) return R::fail(text.err);
  return {std::string(text.value.begin(), text.value.end()), ""};
}
