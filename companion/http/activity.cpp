#include "http/activity.h"

void Activity::stamp(Clock::time_point now) {
  std::lock_guard lock(activityLock_);
  lastActivity_ = now;
  windowSeen_ = true;
}

void Activity::begin() {
  std::lock_guard lock(activityLock_);
  inProgress_++;
}

void Activity::end(Clock::time_point now) {
  std::lock_guard lock(activityLock_);
  inProgress_--;
  lastActivity_ = now;
}

Activity::Reading Activity::read(Clock::time_point now) {
  std::lock_guard lock(activityLock_);
  return {inProgress_ > 0 ? Clock::duration::zero() : now - lastActivity_, windowSeen_};
}
