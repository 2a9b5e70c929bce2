#pragma once
// The ".tmp" files that writeAtomic leaves when the process is cut off mid
// write (a crash, a kill, a power cut): up to a whole state body each, never
// read again. Removed at start.
#include <chrono>
#include <string>

// Removes the files in `dir` (not below it) whose names end in ".tmp" and that
// were last written more than `age` ago, so that a write still in progress in
// a copy that is just stopping keeps its file. Failures are let go.
void removeTempLeftovers(const std::string& dir, std::chrono::seconds age);
