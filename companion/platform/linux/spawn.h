#pragma once
// Starting programs on Linux.
#include <sys/types.h>

#include <string>
#include <vector>

#include "util/result.h"

namespace platform {

// The full path of a program found on the PATH, or empty.
std::string findOnPath(const std::string& prog);

// Starts a program with its output discarded and none of the companion's open
// files (the listening socket above all) handed down, so that a browser that
// outlives the companion never holds its port.
Result<pid_t> spawn(const std::string& path, const std::vector<std::string>& args);

// Waits for a started program; its exit status, or -1 when it didn't exit normally.
int waitExit(pid_t pid);

// Reaps a started program nobody waits for, so it leaves no zombie behind.
void reapLater(pid_t pid);

// Starts a program found on the PATH without waiting for it (it is reaped in
// the background); errors are ignored.
void startDetached(const std::string& prog, const std::vector<std::string>& args);

}  // namespace platform
