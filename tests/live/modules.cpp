#include "live/modules.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "live/learn_layout.h"
#include "live/pe_writer.h"

namespace testpe {

namespace {
void append(Bytes& b, std::initializer_list<std::uint8_t> bytes) {
  for (auto v : bytes) b.push_back(v);
}
void append32(Bytes& b, std::uint32_t v) { put(b, b.size(), v, 4); }
}  // namespace

Bytes ModuleImage::write() const {
  Bytes textRaw(kTextSize, 0xCC);  // int3 between functions
  for (const auto& [rva, code] : text) std::copy(code.begin(), code.end(), textRaw.begin() + (rva - kText));
  if (filler == 0) return writePE({{kText, textRaw, 0}, {kData, Bytes(kDataRaw), kDataSize}}, kExports, exports);
  constexpr std::uint32_t kFiller = kData + kDataSize;
  Bytes fill(filler);
  for (std::size_t i = 0; i < fill.size(); i++) fill[i] = std::uint8_t(i * 2654435761u >> 24);  // not all zeros
  std::uint32_t exportsAt = (kFiller + filler + 0xFFF) & ~0xFFFu;
  return writePE({{kText, textRaw, 0}, {kData, Bytes(kDataRaw), kDataSize}, {kFiller, fill, 0}}, exportsAt, exports);
}

void ModuleImage::pad(std::uint32_t bytes, std::uint32_t count) {
  filler = bytes;
  char name[64];
  for (std::uint32_t i = 0; i < count; i++) {
    std::snprintf(name, sizeof name, "?Method%05u@Filler%03u@GAME@@QEAAXXZ", i, i % 997);
    exports[name] = kText + (i * 16) % kTextSize;
  }
}

Bytes accessorCode(std::uint32_t fnRva, std::uint32_t varRva) {
  Bytes b = {0x48, 0x83, 0xEC, 0x28};  // sub rsp, 28h
  std::uint32_t next = fnRva + std::uint32_t(b.size()) + 7;
  append(b, {0x48, 0x8B, 0x05});  // mov rax, [rip + d32]
  append32(b, varRva - next);
  append(b, {0x48, 0x85, 0xC0, 0x75, 0x05, 0x48, 0x83, 0xC4, 0x28, 0xC3});  // test rax, rax; jnz; ...; ret
  return b;
}

Bytes mainPlayerCode(const gdLayout& l, std::uint32_t lookupRva) {
  Bytes b = {0x40, 0x53, 0x48, 0x83, 0xEC, 0x20};  // push rbx; sub rsp, 20h
  append(b, {0x48, 0x8B, 0x89});                    // mov rcx, [rcx + d32]
  append32(b, l.playerMgrOff);
  append(b, {0x48, 0x8B, 0x01});                    // mov rax, [rcx]
  append(b, {0xFF, 0x50, std::uint8_t(l.playerVSlot)});        // call [rax + d8]
  append(b, {0x83, 0x78, std::uint8_t(l.playerIDOff), 0x00});  // cmp dword [rax + d8], 0
  append(b, {0x74, 0x10});                                     // je
  append(b, {0x8B, 0x58, std::uint8_t(l.playerIDOff)});        // mov ebx, [rax + d8]
  append(b, {0xFF, 0x15, 0x10, 0x20, 0x00, 0x00});             // call [rip + d32]
  append(b, {0x8B, 0xD3, 0x48, 0x8B, 0xC8});                   // mov edx, ebx; mov rcx, rax
  std::uint32_t next = kMainPlayerFn + std::uint32_t(b.size()) + 5;
  append(b, {0xE8});                                           // call lookup
  append32(b, lookupRva - next);
  append(b, {0x48, 0x83, 0xC4, 0x20, 0x5B, 0xC3});             // add rsp, 20h; pop rbx; ret
  return b;
}

Bytes lookupCode(const gdLayout& l) {
  Bytes b = {0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x8B, 0xF1};  // mov [rsp+8], rbx; mov rsi, rcx
  append(b, {0x48, 0xB8, 0x25, 0x23, 0x22, 0x84, 0xE4, 0x9C, 0xF2, 0xCB});  // mov rax, FNV-1a offset basis
  append(b, {0x4C, 0x8B, 0x46, std::uint8_t(l.mapEnd)});      // mov r8, [rsi + d8]
  append(b, {0x48, 0x8B, 0x56, std::uint8_t(l.mapBuckets)});  // mov rdx, [rsi + d8]
  append(b, {0x48, 0x8B, 0x4E, std::uint8_t(l.mapMask)});     // mov rcx, [rsi + d8]
  append(b, {0xC3});
  return b;
}

Bytes leaCode(std::uint32_t off, bool wide) {
  Bytes b = {0x48, 0x8D, std::uint8_t(wide ? 0x81 : 0x41)};
  if (wide)
    append32(b, off);
  else
    b.push_back(std::uint8_t(off));
  b.push_back(0xC3);
  return b;
}

GameModules makeModules(const gdLayout& l) {
  GameModules m;
  m.game.exports = {{gdExport::kGameEngine, kGameEngineVar}, {gdExport::kMainPlayer, kMainPlayerFn}};
  m.game.text[kMainPlayerFn] = mainPlayerCode(l, kLookupFn);
  m.game.text[kLookupFn] = lookupCode(l);

  m.engine.exports = {{gdExport::kObjectManager, kAccessorFn},
                      {gdExport::kCoords, kCoordsFn},
                      {gdExport::kRegion, kRegionFn},
                      {gdExport::kRegionName, kNameFn}};
  m.engine.text[kAccessorFn] = accessorCode(kAccessorFn, kObjMgrVar);
  m.engine.text[kCoordsFn] = leaCode(l.coordsOff, true);
  Bytes region = {0x48, 0x8B, 0x81};  // mov rax, [rcx + d32] (the parent), then more
  append32(region, l.parentOff);
  append(region, {0x48, 0x85, 0xC0, 0x75, 0x03, 0x48, 0x8B, 0xC1, 0x48, 0x8B, 0x80, 0x00, 0x01, 0x00, 0x00, 0xC3});
  m.engine.text[kRegionFn] = region;
  m.engine.text[kNameFn] = leaCode(l.nameOff, l.nameOff > 0xFF);
  return m;
}

gdLayout expectedLayout(gdLayout l, std::uint64_t gameBase, std::uint64_t engineBase) {
  l.gameEngine = gameBase + kGameEngineVar;
  l.objMgrPtr = engineBase + kObjMgrVar;
  return l;
}

void patch(Bytes& code, const Bytes& from, const Bytes& to) {
  auto at = std::search(code.begin(), code.end(), from.begin(), from.end());
  if (at == code.end() || from.size() != to.size()) throw std::logic_error("patch: bytes not found");
  std::copy(to.begin(), to.end(), at);
}

gdLayout sampleLayout() {
  gdLayout l;
  l.playerMgrOff = 0x1A8;
  l.playerVSlot = 0x40;
  l.playerIDOff = 0x28;
  l.mapEnd = 0x18;
  l.mapBuckets = 0x20;
  l.mapMask = 0x38;
  l.coordsOff = 0x2C0;
  l.parentOff = 0x150;
  l.nameOff = 0x10;
  return l;
}

}  // namespace testpe
