#pragma once
// A value that is expensive to work out (the discovered save folders, the game
// folder), kept between requests: made afresh once it is older than maxAge, or
// when a caller found it wrong (a miss), but a miss remakes it only when it is
// older than minAge, so repeated misses can't bring back the cost per request.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

template <class T>
class Cached {
 public:
  using Clock = std::chrono::steady_clock;
  Cached(std::function<T()> make, Clock::duration maxAge, Clock::duration minAge,
         std::function<Clock::time_point()> now = Clock::now)
      : make_(std::move(make)), maxAge_(maxAge), minAge_(minAge), now_(std::move(now)) {}

  T get() { return keptOrMade(maxAge_); }
  T afterMiss() { return keptOrMade(minAge_); }
  T fresh() { return keptOrMade(Clock::duration::zero()); }

 private:
  // The value is made outside the lock: making it may take other locks (the
  // settings'), and locks are never nested.
  T keptOrMade(Clock::duration maxAge) {
    {
      std::lock_guard lock(mu_);
      if (value_ && now_() - madeAt_ < maxAge) return *value_;
    }
    Clock::time_point at = now_();
    T v = make_();
    std::lock_guard lock(mu_);
    if (!value_ || at >= madeAt_) {
      value_ = v;
      madeAt_ = at;
    }
    return v;
  }

  std::function<T()> make_;
  Clock::duration maxAge_, minAge_;
  std::function<Clock::time_point()> now_;
  std::mutex mu_;
  std::optional<T> value_;
  Clock::time_point madeAt_{};
};
