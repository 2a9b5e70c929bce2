#pragma once
// The time of the last guarded API request and whether one ever came, and the
// API requests in progress: while one runs (a long scan, a large body) the
// companion is not idle, and the idle time counts from its end. Stamped by the
// guard, begun and ended by the server, read by the idle rule.
#include <chrono>
#include <mutex>

using Clock = std::chrono::steady_clock;

class Activity {
 public:
  explicit Activity(Clock::time_point start = Clock::now()) : lastActivity_(start) {}
  void stamp(Clock::time_point now);
  void begin();
  void end(Clock::time_point now);
  struct Reading {
    Clock::duration idle;
    bool windowSeen;
  };
  Reading read(Clock::time_point now);

 private:
  std::mutex activityLock_;
  Clock::time_point lastActivity_;
  bool windowSeen_ = false;
  int inProgress_ = 0;
};
