#include "live/fake_memory.h"

#include <cstring>
#include <stdexcept>

namespace testpe {

void FakeSpace::map(std::uint64_t addr, Bytes bytes) { regions_[addr] = std::move(bytes); }

std::uint64_t FakeSpace::alloc(std::size_t n) {
  std::uint64_t addr = next_;
  regions_[addr] = Bytes(n);
  next_ += (n + 0x1F) & ~std::uint64_t(0xF);  // a gap after each block, so overruns fail
  return addr;
}

void FakeSpace::write(std::uint64_t addr, const void* src, std::size_t n) {
  auto it = regions_.upper_bound(addr);
  if (it == regions_.begin()) throw std::logic_error("write outside the fake memory");
  --it;
  if (addr - it->first + n > it->second.size()) throw std::logic_error("write past a fake region");
  std::memcpy(it->second.data() + (addr - it->first), src, n);
}

std::string FakeSpace::read(std::uint64_t addr, std::uint8_t* out, std::size_t n) {
  reads++;
  if (fault)
    if (auto err = fault(addr, n); !err.empty()) return err;
  auto it = regions_.upper_bound(addr);
  if (it == regions_.begin()) return "pointer not readable";
  --it;
  std::uint64_t off = addr - it->first;
  if (!fits(it->second.size(), off, n)) return "pointer not readable";
  std::memcpy(out, it->second.data() + off, n);
  return "";
}

}  // namespace testpe
