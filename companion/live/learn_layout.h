#pragma once
// Learns the game's object layout from the code of its two modules: a few
// exported functions are found by name and their displacements read out of
// their first instructions. A build whose code has another shape is refused,
// naming the step that failed.
#include <cstdint>
#include <string>

#include "util/result.h"
#include "live/layout.h"
#include "live/pe_file.h"

// The exported names the layout is learned from.
namespace gdExport {
inline constexpr const char* kGameEngine = "?gGameEngine@GAME@@3PEAVGameEngine@1@EA";
inline constexpr const char* kObjectManager = "?Get@?$Singleton@VObjectManager@GAME@@@GAME@@SAPEAVObjectManager@2@XZ";
inline constexpr const char* kMainPlayer = "?GetMainPlayer@GameEngine@GAME@@QEBAPEAVPlayer@2@XZ";
inline constexpr const char* kCoords = "?GetCoordsUnparented@Entity@GAME@@QEBAAEBVWorldCoords@2@XZ";
inline constexpr const char* kRegion = "?GetRegion@Entity@GAME@@QEBAPEAVRegion@2@XZ";
inline constexpr const char* kRegionName =
    "?GetName@Region@GAME@@QEBAAEBV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@XZ";
}  // namespace gdExport

// From the two parsed modules and their load addresses.
Result<gdLayout> learnFrom(const peFile& game, const peFile& engine, std::uint64_t gameBase, std::uint64_t engineBase);

// From the module files on disk.
Result<gdLayout> learnLayout(const std::string& gamePath, const std::string& enginePath, std::uint64_t gameBase,
                             std::uint64_t engineBase);
