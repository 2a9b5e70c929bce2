#pragma once
// Byte patterns with wildcards, searched in a window of code.
#include <cstddef>
#include <initializer_list>
#include <optional>

#include "live/bytes.h"

inline constexpr int kAny = -1;  // a wildcard: matches any byte

// The first position p in the window at which every byte of the pattern
// matches and p + need (the end of the operand the caller takes) stays
// inside the window.
std::optional<std::size_t> findPattern(ByteView window, std::initializer_list<int> pattern, std::size_t need);
