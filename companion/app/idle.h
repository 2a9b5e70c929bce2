#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "app/app.h"

// Stop reasons of the idle rule, or "" to keep running: 60 s of silence once a
// page was seen, 300 s when none ever came.
std::string idleVerdict(Clock::duration idle, bool windowSeen);

// Checks every `tick` until the rule says stop, then calls shutdown.
void idleWatch(App& app, std::function<Clock::time_point()> now = Clock::now,
               Clock::duration tick = std::chrono::seconds(5));
