#include "app/app.h"

#include "util/text.h"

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

bool QuitSignal::offer() {
  {
    std::lock_guard lock(mu_);
    if (full_) return false;
    full_ = true;
  }
  cv_.notify_all();
  return true;
}

void QuitSignal::wait() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return full_; });
}

bool QuitSignal::waitFor(Clock::duration d) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, d, [&] { return full_; });
}

// The patterns are written for a case-insensitive flag instead of RE2's "(?i)".
Patterns::Patterns()
    : saveSkip(R"(\.map$|^levels_|^formulas|^settings)", std::regex::icase),
      readable(R"((\.gdc|\.fow|\.arz|(^|[\\/])text_en\.arc|(^|[\\/])levels\.arc|(^|[\\/])quests\.arc|(^|[\\/])quests\.gdd|(^|[\\/])(transfer|reagents)\.gs[th])$)",
               std::regex::icase),
      asset(R"((assets/[A-Za-z0-9_./-]+\.(?:webp|png|jpe?g|gif|svg|ico|css|js|json|woff2?)))") {}

std::string App::appURL() const { return format("http://127.0.0.1:%d/", kPort); }

void App::shutdown(const std::string& reason) {
  log.line("shutting down: " + reason);
  quit.offer();
}
