// The object walk over torn and random memory: every answer is one of the
// location query's texts, within a bounded number of reads, without a crash.
//
// The first byte picks the memory. Even: a whole game object graph whose
// slots (the places a clean walk reads) are then overwritten by four-byte
// edits (slot, offset, kind, value), so pointers come to lead anywhere,
// lists loop and strings lie about their size. Odd: eleven bytes of layout
// offsets, then a raw memory image in which eight-byte words with the top bit
// set are turned into addresses inside the image.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "allowed.h"
#include "live/fake_memory.h"
#include "live/modules.h"
#include "live/pe_writer.h"
#include "live/walk.h"

using namespace testpe;

namespace {
constexpr std::uint64_t kBase = 0x7F0000000000;
// Each step reads once, the lookup reads its header, then a node per visit;
// the parent climb and the string add their own few.
constexpr long kMaxReads = 16 + 6 + kMaxNodes + kMaxParents + 4;

using Slot = std::pair<std::uint64_t, std::size_t>;

void tornWorld(FakeSpace& space, gdLayout& l, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  l = sampleLayout();
  l.gameEngine = space.alloc(8);
  l.objMgrPtr = space.alloc(8);
  WorldSpec spec;
  spec.parents = data[0] % 11;
  spec.sameBucket = data[1] % 4;
  World world(space, l, spec);

  std::vector<Slot> slots;
  space.fault = [&](std::uint64_t addr, std::size_t n) {
    slots.push_back({addr, n});
    return std::string();
  };
  gdProc clean{1, std::make_unique<FakeMemory>(space), 0, 0, l};
  Trail trail;
  Where w;
  read(clean, w, trail);
  space.fault = nullptr;

  for (std::size_t i = 2; i + 4 <= size; i += 4) {
    auto [addr, n] = slots[data[i] % slots.size()];
    std::uint64_t at = addr + data[i + 1] % n;
    std::uint64_t value = data[i + 3];
    std::size_t width = 1;
    switch (data[i + 2] % 4) {
      case 1:  // a pointer to another slot, give or take
        value = slots[data[i + 3] % slots.size()].first + (data[i + 2] >> 2) * 8;
        width = 8;
        break;
      case 2:
        value = 0;
        width = 8;
        break;
      case 3:  // a size or an id
        value = std::uint64_t(data[i + 3]) << (data[i + 2] >> 4);
        width = 8;
        break;
    }
    try {
      space.write(at, &value, width);
    } catch (const std::logic_error&) {
      // past the end of its block: the edit is dropped
    }
  }
}

void randomMemory(FakeSpace& space, gdLayout& l, const std::uint8_t* data, std::size_t size) {
  if (size < 11 + 8) return;
  Bytes image(data + 11, data + size);
  image.resize(image.size() & ~std::size_t(7));
  for (std::size_t i = 0; i < image.size(); i += 8) {
    std::uint64_t w = le64(image, i);
    if (w >> 63) put(image, i, kBase + (w % image.size()), 8);
  }
  space.map(kBase, image);
  l.gameEngine = kBase + data[0] * 8u % image.size();
  l.objMgrPtr = kBase + data[1] * 8u % image.size();
  l.playerMgrOff = data[2] * 8u;
  l.playerVSlot = data[3] * 8u;
  l.playerIDOff = data[4];
  l.mapEnd = data[5] * 8u;
  l.mapBuckets = data[6] * 8u;
  l.mapMask = data[7] * 8u;
  l.coordsOff = data[8] * 4u;
  l.parentOff = data[9] * 8u;
  l.nameOff = data[10] * 8u;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  FakeSpace space;
  gdLayout l;
  if (data[0] & 1)
    randomMemory(space, l, data + 1, size - 1);
  else
    tornWorld(space, l, data + 1, size - 1);

  gdProc p{1, std::make_unique<FakeMemory>(space), 0, 0, l};
  Trail trail;
  Where w;
  space.reads = 0;
  std::string err = read(p, w, trail);
  require(oneOf(err, {"pointer not readable", "bad pointer", "bad string"}));
  require(oneOf(w.Error, {"at the main menu", "no character loaded", "unknown game build", "loading"}));
  require(err.empty() || (!w.OK && w.Error.empty()));
  require(!w.OK || (w.Error.empty() && w.Region.size() <= kMaxString && std::isfinite(w.Pos[0]) &&
                    std::isfinite(w.Pos[1]) && std::isfinite(w.Pos[2])));
  require(trail.lines().size() <= Trail::kMax);
  require(space.reads <= kMaxReads);
  return 0;
}
