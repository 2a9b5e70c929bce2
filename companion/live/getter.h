#pragma once
// Evaluates the player manager's virtual getter, whose code differs between
// game builds: six one-instruction shapes are known, nothing else is run.
#include <cstdint>

#include "util/result.h"
#include "live/game_memory.h"

// The getter's result for the object pointer obj (its rcx), given the start
// of its code; "getter % x" with the first 12 code bytes for any other code.
Result<std::uint64_t> emulateGetter(GameMemory& m, ByteView code, std::uint64_t obj);
