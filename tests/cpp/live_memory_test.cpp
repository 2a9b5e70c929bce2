// The live reader's primitive reads (bytes and the game's string objects) and
// the player getter's emulator.
#include <gtest/gtest.h>

#include "live/fake_memory.h"
#include "live/getter.h"
#include "live/pe_writer.h"

using namespace testpe;

namespace {
constexpr std::uint64_t kObj = 0x10000000;

struct Space {
  FakeSpace space;
  FakeMemory m{space};
  // A 32-byte string object at kObj; the characters, when elsewhere, at kObj + 0x100.
  void stringObject(std::uint64_t size, std::uint64_t capacity, const std::string& chars) {
    Bytes obj(32, 'x');
    put(obj, 16, size, 8);
    put(obj, 24, capacity, 8);
    if (capacity < 16)
      std::copy(chars.begin(), chars.end(), obj.begin());
    else
      put(obj, 0, kObj + 0x100, 8);
    space.map(kObj, obj);
    space.map(kObj + 0x100, Bytes(chars.begin(), chars.end()));
  }
};
}  // namespace

TEST(Mem, LowAddressesAndEmptyReadsNeverReachTheSystem) {
  Space s;
  s.space.map(0x10000, Bytes(16, 7));
  EXPECT_EQ(mem(s.m, 0, 8).err, "bad pointer");
  EXPECT_EQ(mem(s.m, 0xFFFF, 8).err, "bad pointer");
  EXPECT_TRUE(mem(s.m, 0x10000, 0).ok());
  EXPECT_EQ(s.space.reads, 0);
  EXPECT_EQ(mem(s.m, 0x10000, 16).value, Bytes(16, 7));
  EXPECT_EQ(mem(s.m, 0x10008, 16).err, "pointer not readable");  // partly readable is unreadable
}

TEST(Str, InPlaceRemoteAndLimits) {
  std::string s15(15, 'a'), s1024(1024, 'b');
  struct Case {
    std::uint64_t size, capacity;
    std::string chars;
    std::string want;  // the text, or the error
    int reads;
  } cases[] = {
      {15, 15, s15, s15, 1},
      {15, 16, s15, s15, 2},
      {0, 16, "", "", 1},
      {1024, 1024, s1024, s1024, 2},
      {1025, 2048, s1024 + "c", "bad string", 1},
      {16, 15, "", "bad string", 1},  // claims in-place storage but is longer than the object's room
  };
  for (const auto& c : cases) {
    Space s;
    s.stringObject(c.size, c.capacity, c.chars);
    auto r = str(s.m, kObj);
    EXPECT_EQ(r.ok() ? r.value : r.err, c.want) << c.size << "/" << c.capacity;
    EXPECT_EQ(s.space.reads, c.reads) << c.size << "/" << c.capacity;
  }
  Space s;
  EXPECT_EQ(str(s.m, kObj).err, "pointer not readable");
}

TEST(EmulateGetter, SixShapesAndNothingElse) {
  Space s;
  Bytes obj(0x200);
  put(obj, 0, 0x1111, 8);
  put(obj, 0xF0, 0x2222, 8);
  put(obj, 0x120, 0x3333, 8);
  s.space.map(kObj, obj);
  struct Case {
    Bytes code;
    std::string want;  // hexadecimal result, or the error
  } cases[] = {
      {{0x48, 0x8D, 0x81, 0x20, 0x01, 0, 0, 0xC3}, "10000120"},
      {{0x48, 0x8D, 0x41, 0xF0, 0xC3}, "100000f0"},  // d8 is unsigned
      {{0x48, 0x8B, 0x81, 0x20, 0x01, 0, 0, 0xC3}, "3333"},
      {{0x48, 0x8B, 0x41, 0xF0, 0xC3}, "2222"},
      {{0x48, 0x8B, 0x01, 0xC3}, "1111"},
      {{0x48, 0x8B, 0xC1, 0xC3}, "10000000"},
      {{0xE9, 0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04},
       "getter e9 10 20 30 00 00 00 00 00 00 00 00"},
      {{0x48, 0x8D, 0x81, 0x20, 0x01, 0, 0, 0x90}, "getter 48 8d 81 20 01 00 00 90"},  // no return after it
      {{0x48, 0x8B, 0xC1}, "getter 48 8b c1"},                                      // cut short
      {{0x48, 0x8B, 0x81, 0x00, 0x10, 0, 0, 0xC3}, "pointer not readable"},        // the read's own error
  };
  for (const auto& c : cases) {
    auto r = emulateGetter(s.m, c.code, kObj);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(r.value));
    EXPECT_EQ(r.ok() ? hex : r.err, c.want) << spacedHex(c.code);
  }
}
