#pragma once
// Installation and self-update hooks of the start-up sequence. Until those
// features exist they keep the program where it is: nothing installs, nothing
// updates.
#include "core/app.h"

inline bool maybeInstall(App&) { return false; }
inline bool canSelfUpdate(App&) { return false; }
inline bool selfUpdate(App&) { return false; }
