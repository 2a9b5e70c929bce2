#pragma once
// Installation for the current user, the hand-over to the installed copy,
// removal, and the autostart switch (apiAutostart, in handlers.h).
#include <string>

#include "app/app.h"

// True when this process must end now: it handed over to the installed copy,
// or it carried out the removal that --uninstall asks for.
bool maybeInstall(App& app);

// Asks a copy serving the port to quit and waits (at most about 5 s) until it stops.
void quitRunningCopy();

// Replaces dst with a copy of src through dst + ".new" and dst + ".old", so that
// dst is always a whole program. Gives the error text.
std::string copyFile(const std::string& src, const std::string& dst);

// Whether two paths name the same file after cleaning (without regard to case on Windows).
bool samePath(const std::string& a, const std::string& b);
