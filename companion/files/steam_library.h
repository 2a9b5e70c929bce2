#pragma once
// Steam's library folders, from "steamapps/libraryfolders.vdf".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path of a library line (`"path"  "D:\\SteamLibrary"`), with the file's
// doubled backslashes undone; nothing for any other line. Matches what
// ^\s*"path"\s+"(.+)"\s*$ matches, in linear time: a library line of any
// length must not exhaust the stack the way a backtracking matcher would.
std::optional<std::string> vdfLibraryPath(std::string_view line);

// The Steam folder followed by every library folder the file names, each once
// (compared cleaned and without case); listed whether or not it exists.
std::vector<std::string> steamLibraries(const std::string& steamDir);
