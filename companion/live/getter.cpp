#include "live/getter.h"

#include <algorithm>

namespace {
struct Shape {
  std::uint8_t op[3];
  int disp;  // displacement width after the opcode: 0, 1 or 4
  bool load;  // the result is the 8 bytes read at the address, not the address
};

// In the order they are tried; each is one instruction followed by C3 (return).
constexpr Shape kShapes[] = {
    {{0x48, 0x8D, 0x81}, 4, false},  // lea rax, [rcx + d32]
    {{0x48, 0x8D, 0x41}, 1, false},  // lea rax, [rcx + d8]
    {{0x48, 0x8B, 0x81}, 4, true},   // mov rax, [rcx + d32]
    {{0x48, 0x8B, 0x41}, 1, true},   // mov rax, [rcx + d8]
    {{0x48, 0x8B, 0x01}, 0, true},   // mov rax, [rcx]
    {{0x48, 0x8B, 0xC1}, 0, false},  // mov rax, rcx
};

bool matches(const Shape& s, ByteView code) {
  std::size_t len = 3 + std::size_t(s.disp) + 1;
  return code.size() >= len && std::equal(s.op, s.op + 3, code.begin()) && code[len - 1] == 0xC3;
}
}  // namespace

Result<std::uint64_t> emulateGetter(GameMemory& m, ByteView code, std::uint64_t obj) {
  for (const auto& s : kShapes) {
    if (!matches(s, code)) continue;
    std::uint64_t addr = obj + (s.disp ? le(code, 3, s.disp) : 0);
    return s.load ? memNumber(m, addr, 8) : Result<std::uint64_t>{addr, ""};
  }
  return Result<std::uint64_t>::fail("getter " + spacedHex(code.first(std::min<std::size_t>(code.size(), 12))));
}
