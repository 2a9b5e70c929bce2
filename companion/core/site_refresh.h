#pragma once
#include <chrono>

#include "core/app.h"

// Brings the downloaded copy of the page up to date; never fails the start.
void refreshSite(App& app, std::chrono::nanoseconds perRequestLimit);
