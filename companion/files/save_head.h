#pragma once
// The first bytes of a character save: enough to tell one from a stray or
// empty file of the same name, without parsing it.
#include <string>
#include <string_view>

inline constexpr size_t kSaveHeadSize = 8;

// A save opens with its scrambling seed, then "GDCX" scrambled by it.
bool isSaveHead(std::string_view head);

// The same test on a file: false when it can't be opened or read.
bool looksLikeSave(const std::string& path);
