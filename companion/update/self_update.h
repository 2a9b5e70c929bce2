#pragma once
// The installed copy replaces itself with a newer signed release from the
// project's download folder: at start-up, and on POST /api/update (apiUpdate,
// in handlers.h).
#include <string>

#include "app/app.h"

// True when the running program is the installed copy.
bool canSelfUpdate(App& app);

// Checks, downloads and swaps the program at `exe`; the new version when `exe`
// now holds it, else "". Every problem is logged; the running copy goes on.
std::string installUpdate(App& app, const std::string& exe);

// The start-up update: true when a new version was installed and started, so
// that this process must end.
bool selfUpdate(App& app);
