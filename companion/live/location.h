#pragma once
// The location query: keeps at most one attached game process between
// requests, attaches again when reading fails, and answers where the player
// is now. Everything here is guarded by the live-location lock.
#include <mutex>
#include <optional>
#include <string>

#include "util/log.h"
#include "live/attach.h"
#include "live/trail.h"
#include "live/where.h"

class LiveLocation {
 public:
  // Finds the game through the operating system (platform::findGame).
  explicit LiveLocation(Log& log);
  LiveLocation(Log& log, GameFinder find);

  // Never fails: every problem is the answer's error.
  Where whereNow();
  // The same query with the layout and a fresh trail of what was read.
  WhereDebug whereDebug();

 private:
  Log& log_;
  GameFinder find_;
  std::mutex liveLock_;
  std::optional<gdProc> proc_;
  std::string lastReadError_;  // the latest read failure that wasn't "not running"
  Trail trail_;
};
