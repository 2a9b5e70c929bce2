#pragma once
// Process-wide values of the companion, written during start-up and read by
// every handler afterwards.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>

#include "app/args.h"
#include "files/cached.h"
#include "state/config.h"
#include "state/state_db.h"
#include "files/game_dir.h"
#include "app/log.h"
#include "files/save_roots.h"
#include "live/location.h"

// One definition in version.cpp, not a constant the compiler may copy into
// code: a release is told by these bytes alone (the update tests restamp them).
extern const char* const kVersion;
inline constexpr int kPort = 47819;

using Clock = std::chrono::steady_clock;

// How long discovered folders are kept, and how young they may be remade
// after a miss.
inline constexpr Clock::duration kFoundMaxAge = std::chrono::seconds(10);
inline constexpr Clock::duration kFoundMinAge = std::chrono::seconds(1);

// The time of the last guarded API request and whether one ever came, and the
// API requests in progress: while one runs (a long scan, a large body) the
// companion is not idle, and the idle time counts from its end. Stamped by the
// guard, begun and ended by the server, read by idleWatch.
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

// One slot, no data: a value asks main to stop. Offering never blocks.
class QuitSignal {
 public:
  bool offer();  // false when the slot was already full
  void wait();
  bool waitFor(Clock::duration d);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool full_ = false;
};

// Patterns compiled once at start.
struct Patterns {
  std::regex saveSkip;  // folders skipped while counting saves
  std::regex readable;  // files /api/read may hand out
  std::regex asset;     // asset references in a downloaded page
  Patterns();
};

struct App {
  Args args;
  std::string siteBase;
  std::string mapBase;  // the map service's page base address
  std::string releaseKey;  // the public key an update's manifest must be signed with
  std::string dataDir;
  std::string siteDir;
  std::string updatedFrom;
  std::atomic<bool> siteDownloaded{false};
  Log log;
  Activity activity;
  QuitSignal quit;
  Patterns patterns;
  ConfigStore config;
  std::mutex stateLock;  // serialises /api/state and /api/state/change, the only users of `state`
  StateDb state;
  std::mutex graveLock;  // serialises /api/grave-save
  LiveLocation location{log};  // the attached game process, for /api/where
  // The discovered folders, kept between requests: walking every save folder
  // on each read would make a sync check cost grow with the square of the
  // characters. /api/info always looks afresh; resolve remakes them on a miss.
  Cached<std::vector<Root>> saveRootsFound{[this] { return saveRoots(patterns.saveSkip, config.get().SaveDir); },
                                           kFoundMaxAge, kFoundMinAge};
  Cached<GameDir> gameFound{[this] { return gameDir(config); }, kFoundMaxAge, kFoundMinAge};

  std::string siteFrom() const { return siteDownloaded ? "downloaded" : "built-in"; }
  std::string appURL() const;
  // Logs the reason and asks main to stop; callable from any task, any number of times.
  void shutdown(const std::string& reason);
};
