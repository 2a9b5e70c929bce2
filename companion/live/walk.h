#pragma once
// The walk from the game engine to the main player's region and position.
#include <cstdint>
#include <string>

#include "util/result.h"
#include "live/attach.h"
#include "live/trail.h"
#include "live/where.h"

inline constexpr int kMaxParents = 8;
inline constexpr int kMaxNodes = 4096;

// Fills w with a location or with the reason there is none; gives an error
// only when reading failed in a way that calls for attaching again.
std::string read(gdProc& p, Where& w, Trail& trail);

// The address of the object with the given id, from the object manager's map.
Result<std::uint64_t> lookup(gdProc& p, std::uint32_t id, Trail& trail);

// FNV-1a (64-bit) over the id's four bytes, lowest first: the map's hash.
std::uint64_t idHash(std::uint32_t id);
