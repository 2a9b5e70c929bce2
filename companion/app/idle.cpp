#include "app/idle.h"

using namespace std::chrono_literals;

std::string idleVerdict(Clock::duration idle, bool windowSeen) {
  if (windowSeen && idle > 60s) return "no window open";
  if (!windowSeen && idle > 300s) return "window never connected";
  return "";
}

void idleWatch(App& app, std::function<Clock::time_point()> now, Clock::duration tick) {
  for (;;) {
    // The quit signal doubles as the ticker's sleep, so a stop ends the watcher too.
    if (app.quit.waitFor(tick)) return;
    auto r = app.activity.read(now());
    std::string reason = idleVerdict(r.idle, r.windowSeen);
    if (!reason.empty()) {
      app.shutdown(reason);
      return;
    }
  }
}
