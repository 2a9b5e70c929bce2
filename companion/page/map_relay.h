#pragma once
// The relay of the Grimtools map data (/api/gt): two files, fetched at most
// once a week into the "grimtools" folder of the data folder and served from
// there, older copies included when the service can't be reached; and "model",
// both in the compact form the page builds from (map_model.h), kept there as
// "model.bin" beside the copies it was cut from.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

struct MapFile {
  const char* name;    // the value of "f", and the cache file's name before ".js"
  const char* source;  // the path under the map service's base address
};

// The relayed file for a name, matched exactly; nullptr for any other ("model" included).
const MapFile* mapFileFor(std::string_view name);

inline constexpr std::chrono::seconds kMapCopyLife{604800};
inline constexpr std::size_t kMapBodyMax = 33554432;

// A copy is fresh while it is less than a week old.
bool mapCopyFresh(std::filesystem::file_time_type written, std::filesystem::file_time_type now);

// A fetched body is kept only when it came whole with status 200, is longer
// than 10,000 bytes and has no "<html" in its first 2,000.
bool mapBodyAccepted(int status, std::string_view body, bool cut);

