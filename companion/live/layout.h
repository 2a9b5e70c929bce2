#pragma once
// What the live reader learns from the game's modules at each attach: where
// the two root pointers are and the offsets inside the game's objects.
#include <cstdint>
#include <string>

struct gdLayout {
  std::uint64_t gameEngine = 0;    // address of the game engine pointer
  std::uint64_t objMgrPtr = 0;     // address of the object manager pointer
  std::uint32_t playerMgrOff = 0;  // game engine -> player manager
  std::uint32_t playerVSlot = 0;   // player manager's virtual table -> player getter
  std::uint32_t playerIDOff = 0;   // getter's result -> main player's id
  std::uint32_t mapEnd = 0;        // object manager -> object map's end marker
  std::uint32_t mapBuckets = 0;    // object manager -> bucket array address
  std::uint32_t mapMask = 0;       // object manager -> bucket mask
  std::uint32_t coordsOff = 0;     // entity -> world coordinates
  std::uint32_t parentOff = 0;     // entity -> parent entity
  std::uint32_t nameOff = 0;       // region -> name string object
};

// "{gameEngine:1 objMgrPtr:2 ...}": every field in order, in decimal.
std::string layoutText(const gdLayout& l);
