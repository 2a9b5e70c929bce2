#pragma once
// Installation for the current user, the hand-over to the installed copy,
// removal, and the autostart switch (update/api.h).
#include <string>

#include "update/api.h"

// The removal dialogue, or with `unattended` (--yes) its answers: the program
// goes, and the data too with `dropData` (--delete-data).
void uninstall(UpdateContext& ctx, bool unattended, bool dropData);

// True when this process must end now: it handed over to the installed copy.
bool maybeInstall(UpdateContext& ctx);

// Asks a copy serving the port to quit and waits (at most about 5 s) until it stops.
void quitRunningCopy();

// Replaces dst with a copy of src through dst + ".new" and dst + ".old", so that
// dst is always a whole program. Gives the error text.
std::string copyFile(const std::string& src, const std::string& dst);

// Whether two paths name the same file after cleaning (without regard to case on Windows).
bool samePath(const std::string& a, const std::string& b);
