#pragma once
// Windows file times as the companion's millisecond stamps.
#include <cstdint>

// A FILETIME's 100 ns ticks since 1601 as ms since 1970.
int64_t filetimeMillis(uint64_t ticks);
