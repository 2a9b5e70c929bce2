#include "live/location.h"

#include "live/walk.h"
#include "platform/platform.h"

LiveLocation::LiveLocation(Log& log) : LiveLocation(log, platform::findGame) {}

LiveLocation::LiveLocation(Log& log, GameFinder find) : log_(log), find_(std::move(find)) {}

Where LiveLocation::whereNow() {
  std::lock_guard lock(liveLock_);
  Where w;
  if (proc_) {
    auto err = read(*proc_, w, trail_);
    if (err.empty()) return w;
    proc_.reset();
    if (err.find("not running") == std::string::npos) lastReadError_ = err;
  }
  auto attached = attachGD(find_, log_);
  if (!attached.ok()) return Where{.Error = attached.err, .Detail = lastReadError_};
  proc_ = std::move(attached.value);
  // A process that fails right after attaching stays attached and is read again next time.
  auto err = read(*proc_, w, trail_);
  if (!err.empty()) return Where{.Error = err};
  return w;
}

WhereDebug LiveLocation::whereDebug() {
  {
    std::lock_guard lock(liveLock_);
    trail_.clear();
  }
  Where w = whereNow();
  std::lock_guard lock(liveLock_);
  return {layoutText(proc_ ? proc_->lay : gdLayout{}), trail_.lines(), w};
}
