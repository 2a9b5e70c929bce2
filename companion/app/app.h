#pragma once
// Process-wide values of the companion, written during start-up and read by
// every handler afterwards, and the features' contexts made of them: each
// feature sees only its own.
#include <condition_variable>
#include <mutex>
#include <string>

#include "app/args.h"
#include "app/log_file.h"
#include "files/api.h"
#include "files/file_roots.h"
#include "http/activity.h"
#include "live/location.h"
#include "page/site.h"
#include "platform/release_key_change.h"
#include "state/api.h"
#include "state/config.h"
#include "update/api.h"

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

struct App {
  Args args;
  std::string siteBase;
  std::string mapBase;  // the map service's page base address
  platform::ReleaseKey releaseKey;  // the public key a release's manifest must be signed with
  std::string dataDir;
  std::string updatedFrom;
  LogFile log;
  Activity activity;
  QuitSignal quit;
  ConfigStore config;
  FileRoots roots{[this] {
    Config c = config.get();
    return FolderChoice{c.SaveRoot, c.SaveDir, c.GameDir};
  }};
  SiteCopy site;
  LiveLocation location{log};  // the attached game process, for /api/where

  FilesContext files{roots, dataDir};
  StateContext state{dataDir};
  ConfigContext settings;
  SiteContext siteRefresh{site, siteBase, releaseKey, log};
  MapContext map{mapBase, dataDir, log};
  UpdateContext update;

  App();
  std::string appURL() const;
  // Logs the reason and asks main to stop; callable from any task, any number of times.
  void shutdown(const std::string& reason);
};
