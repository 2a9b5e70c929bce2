#pragma once
// The installed copy replaces itself with a newer signed release from the
// project's download folder: at start-up, and on POST /api/update
// (update/api.h).
#include <string>

#include "update/api.h"

// True when the running program is the installed copy.
bool canSelfUpdate();

// Checks, downloads and swaps the program at `exe`; the new version when `exe`
// now holds it, else "". Every problem is logged; the running copy goes on.
std::string installUpdate(UpdateContext& ctx, const std::string& exe);

// The start-up update: true when a new version was installed and started, so
// that this process must end.
bool selfUpdate(UpdateContext& ctx);
