#include "app/startup.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/addresses.h"
#include "app/app.h"
#include "app/app_window.h"
#include "app/idle.h"
#include "app/instance_proof.h"
#include "app/port_holder.h"
#include "app/routes.h"
#include "files/chosen_folder.h"
#include "files/save_roots.h"
#include "fs/paths.h"
#include "fs/temp_leftovers.h"
#include "http/server.h"
#include "page/site_refresh.h"
#include "state/state_store.h"
#include "platform/platform.h"
#include "update/installer.h"
#include "update/release_key.h"
#include "update/self_update.h"
#include "util/text.h"
#include "util/version.h"

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

[[noreturn]] void fatal(App& app, const std::string& msg) {
  app.log.line(msg);
  platform::msgBox("Cairnkeeper", msg, 0x30);
  std::exit(1);
}

bool portBusy() { return platform::tcpConnects(kPort, 300); }

// A save folder stored by a version that didn't check picked folders (a whole
// disk, say) is checked now by the same rule, and let go when it fails. One
// that isn't there now is kept: a drive not plugged in costs no scan.
void checkStoredSaveFolder(App& app) {
  std::lock_guard lock(app.config.configLock);
  Config& cfg = app.config.cfg;
  if (cfg.SaveDir.empty() || !isDir(cfg.SaveDir)) return;
  auto checked = chosenSaveFolder(cfg.SaveDir);
  if (checked.ok()) return;
  app.log.line("save folder " + cfg.SaveDir + " let go: " + checked.err);
  app.config.dropped = {cfg.SaveDir, checked.err};
  cfg.SaveDir.clear();
  if (cfg.SaveRoot == kChosenRootId) cfg.SaveRoot.clear();
  if (std::string err = saveConfig(cfg, app.dataDir); !err.empty()) app.log.line("couldn't store the settings: " + err);
}
}  // namespace

int runCompanion(const Args& args) {
  using namespace std::chrono_literals;
  // Lives for the whole process and is never destroyed: detached tasks (the
  // idle watch, the window watcher) may still use it while the process exits.
  static App& app = *new App;
  app.args = args;

  // Before anything that could change the machine: a question about the
  // command line, or a mistake in it, is answered and nothing else happens.
  ArgsCheck check = checkArgs(args);
  if (check.kind == ArgsCheck::help) {
    platform::tellUser(usageText(), false);
    return 0;
  }
  if (check.kind == ArgsCheck::unknown) {
    platform::tellUser("unknown argument: " + check.bad + "\n\n" + usageText(), true);
    return 2;
  }

  // 1. Outside addresses; lastActivity, the quit signal and the patterns start with App.
  app.siteBase = env("CK_SITE").empty() ? kDefaultSiteBase : env("CK_SITE");
  app.mapBase = env("CK_MAP_BASE").empty() ? kDefaultMapBase : env("CK_MAP_BASE");

  // 2. Data folder.
  auto base = platform::appDataBase();
  if (!base.ok()) fatal(app, "Couldn't find a place to keep Cairnkeeper's data: " + base.err);
  app.dataDir = joinPath(base.value, "Cairnkeeper");
  std::error_code ec;
  std::filesystem::create_directories(toPath(app.dataDir), ec);
  app.site.dir = joinPath(app.dataDir, "site");

  // 3-4. Log (rotated once the port is ours, step 9).
  app.log.open(app.dataDir);
  app.log.line(format("Cairnkeeper %s starting, data in %s", kVersion, app.dataDir.c_str()));
  app.releaseKey.start(env("CK_TEST_RELEASE_KEY").empty() ? kDefaultReleaseKey : env("CK_TEST_RELEASE_KEY"), app.dataDir,
                       app.log);

  // 5. Settings.
  loadConfig(app.config, app.dataDir);
  checkStoredSaveFolder(app);

  // 6. Installer.
  bool noWindow = args.hasArg("--no-window");
  if (!noWindow && !args.hasArg("--no-install")) {
    if (args.hasArg("--uninstall")) {
      uninstall(app.update, args.hasArg("--yes"), args.hasArg("--delete-data"));
      return 0;
    }
    if (maybeInstall(app.update)) return 0;
  }

  // 7. Version this copy replaced.
  std::string updatedFrom = args.argValue("--updated-from=");

  // 8. Self-update.
  if (!noWindow && canSelfUpdate() && !portBusy() && selfUpdate(app.update)) return 0;

  // 9. The port; a restart into an update waits for the old copy to let go.
  // The secret this copy proves itself with is there before it serves.
  std::string secret = instanceSecret(app.dataDir);
  Server server(routes(app), app.activity, app.log);
  std::string err;
  bool listening = server.listen(err);
  bool reuse = args.hasArg("--reuse-window");
  auto waitForPort = [&] {
    for (int i = 0; !listening && i < 60; i++) {
      std::this_thread::sleep_for(250ms);
      listening = server.listen(err);
    }
  };
  if (reuse) waitForPort();

  // 10-11. Whoever holds the port must prove it is Cairnkeeper before this
  // copy gives way to it, let alone opens a window on it: the page's origin,
  // with everything the page keeps there, belongs to whoever answers.
  bool quiet = noWindow || reuse;
  if (!listening) {
    PortHolder holder = whoHoldsPort(kPort, secret);
    if (holder == PortHolder::OlderCopy) {
      app.log.line("port held by an older Cairnkeeper, asking it to quit");
      quitRunningCopy();
    }
    if (holder == PortHolder::OlderCopy || holder == PortHolder::Gone) waitForPort();
    if (!listening && holder == PortHolder::Proven) {
      app.log.line("port busy, Cairnkeeper is already running: " + err);
      if (!quiet) openWindow(app, false);
      return 0;
    }
    if (!listening) {
      const std::string msg = format(
          "Another program is using port %d, so Cairnkeeper can't start: close it, or restart the computer", kPort);
      app.log.line(msg + " (" + err + ")");
      platform::msgBox("Cairnkeeper", msg, 0x30);
      return 1;
    }
  }

  app.log.rotate();
  // Only one copy gets this far, so nothing else writes here but a copy that
  // is just stopping: files it wrote in the last minute are left alone.
  for (const char* sub : {"", "backups", "graves", "grimtools"})
    removeTempLeftovers(*sub ? joinPath(app.dataDir, sub) : app.dataDir, 60s);
  // The stored state; a "tracker.json" of an earlier version moves in now.
  {
    std::lock_guard lock(app.state.stateLock);
    if (std::string e = app.state.db.open(app.dataDir, localDay(std::chrono::system_clock::now())); !e.empty())
      app.log.line("stored state: " + e);
  }

  // 12. The downloaded page is served at once; its refresh runs beside the
  // server, and a new copy is taken at the page's next load.
  bool refresh = !(quiet && !env("CK_NO_UPDATE").empty());
  if (refresh) adoptSiteCopy(app.siteRefresh);

  // 13-15.
  app.updatedFrom = updatedFrom;
  server.serveInBackground();
  app.log.line("serving on " + app.appURL());
  if (refresh) std::thread([] { refreshSite(app.siteRefresh, 30s); }).detach();

  // 16. Window watcher.
  if (!quiet) {
    std::thread([] {
      if (openWindow(app, true)) app.shutdown("window closed");
    }).detach();
  }

  // 17-18.
  std::thread([] { idleWatch(app); }).detach();
  app.quit.wait();

  // 19. Graceful stop; requests still running past 3 s end with the process.
  if (!server.stop(3s)) std::_Exit(0);
  return 0;
}
