#pragma once
// game.dll and engine.dll as the layout learner expects them: the exports it
// looks up, with code whose first instructions carry the offsets of a chosen
// layout. Tests change a module's code or exports before writing it to make
// one learning step fail.
#include <cstdint>
#include <map>
#include <string>

#include "live/bytes.h"
#include "live/layout.h"

namespace testpe {

// One module: code placed in .text by RVA, named exports, and a small .data
// section for the two root pointers. Sections: .text at 0x1000, exports at
// 0x2000, .data last at 0x3000 (0x10 bytes in the file, a page in memory);
// a padded module has a filler section after .data and its exports last.
struct ModuleImage {
  static constexpr std::uint32_t kText = 0x1000, kTextSize = 0x1000;
  static constexpr std::uint32_t kExports = 0x2000;
  static constexpr std::uint32_t kData = 0x3000, kDataRaw = 0x10, kDataSize = 0x1000;

  std::map<std::uint32_t, Bytes> text;
  std::map<std::string, std::uint32_t> exports;
  std::uint32_t filler = 0;  // bytes of a further section after .data, the exports after it

  Bytes write() const;
  // Grows the module to a real one's size: `bytes` more of it, and `count`
  // more exported names (pointing into .text).
  void pad(std::uint32_t bytes, std::uint32_t count);
  // The code of an exported function.
  Bytes& fn(const std::string& name) { return text.at(exports.at(name)); }
};

struct GameModules {
  ModuleImage game, engine;
};

// Where the functions and variables of the default modules lie.
inline constexpr std::uint32_t kGameEngineVar = ModuleImage::kData;      // in game.dll
inline constexpr std::uint32_t kObjMgrVar = ModuleImage::kData + 8;      // in engine.dll
inline constexpr std::uint32_t kMainPlayerFn = 0x1000, kLookupFn = 0x1100;  // game.dll
inline constexpr std::uint32_t kAccessorFn = 0x1000, kCoordsFn = 0x1100, kRegionFn = 0x1200, kNameFn = 0x1300;

// Modules whose code carries the offsets of l (its two addresses are ignored).
GameModules makeModules(const gdLayout& l);
// The layout learnFrom should find in makeModules(l) loaded at the two bases.
gdLayout expectedLayout(gdLayout l, std::uint64_t gameBase, std::uint64_t engineBase);

// Code pieces, for tests that rebuild one function.
Bytes accessorCode(std::uint32_t fnRva, std::uint32_t varRva);
Bytes mainPlayerCode(const gdLayout& l, std::uint32_t lookupRva);
Bytes lookupCode(const gdLayout& l);
// lea rax, [rcx + off] (48 8D 41 d8 or 48 8D 81 d32); ret.
Bytes leaCode(std::uint32_t off, bool wide);

// Replaces the first run of `from` in code with `to` (same length).
void patch(Bytes& code, const Bytes& from, const Bytes& to);

// A layout with distinct offsets of every width the learner accepts.
gdLayout sampleLayout();

}  // namespace testpe
