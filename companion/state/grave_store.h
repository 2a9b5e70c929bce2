#pragma once
// The last save of each grave in the Hall of the Fallen, kept in the data
// folder's "graves" as one file per grave, so that the build can still be
// imported after the game's own file is gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

// Far above a real save (tens to a few hundred kilobytes).
inline constexpr size_t kGraveSaveLimit = 4u << 20;
// All kept saves together: room for a thousand graves and more.
inline constexpr uint64_t kGraveSavesTotal = 256u << 20;

// A grave's id as the page makes them: 1 to 16 digits and lower-case letters.
// Nothing else ever reaches a file name.
bool graveIdOk(std::string_view id);

// The kept save's path for an id that passed graveIdOk.
std::string graveSavePath(const std::string& dataDir, const std::string& id);

// Why a save of `size` bytes can't be kept for `id`: "" when it fits within
// kGraveSavesTotal beside the other graves' saves (its own earlier copy aside).
std::string graveRoomFor(const std::string& dataDir, const std::string& id, uint64_t size);

// Writes the bytes atomically, creating the folder; the error's text or "".
std::string keepGraveSave(const std::string& dataDir, const std::string& id, std::string_view bytes);
// Removes the kept save; one that isn't there is no error.
std::string dropGraveSave(const std::string& dataDir, const std::string& id);
