#pragma once
#include "app/args.h"

// The companion from start to stop; returns the process exit status.
int runCompanion(const Args& args);
