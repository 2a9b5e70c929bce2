#include "app/app_window.h"

#include <filesystem>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "util/text.h"
#include "platform/platform.h"

bool openWindow(App& app, bool wait) {
  using namespace std::chrono_literals;
  const std::string url = app.appURL();
  const platform::Browser browser = platform::findBrowser();
  if (browser.program.empty()) {
    platform::openInDefaultBrowser(url);
    return false;
  }

  // A profile of its own, made once; background mode off so that closing the
  // window ends the browser process the watcher waits for.
  const std::string profile = browser.profile.empty() ? joinPath(app.dataDir, "window") : browser.profile;
  if (!isDir(profile)) {
    std::error_code ec;
    std::filesystem::create_directories(toPath(profile), ec);
    writeAtomic(joinPath(profile, "Local State"), R"({"background_mode":{"enabled":false}})");
  }

  std::vector<std::string> args = browser.lead;
  args.insert(args.end(), {
                              "--app=" + url,
                              "--user-data-dir=" + profile,
                              "--window-size=1440,920",
                              "--no-first-run",
                              "--no-default-browser-check",
                              "--disable-features=msEdgeStartupBoost,msImplicitSignin",
                          });
  // A Flatpak's "flatpak run" lives as long as the browser: watching it works the same.
  const auto started = Clock::now();
  if (auto err = platform::startProgram(browser.program, args, wait); !err.empty()) {
    app.log.line(format("couldn't start %s: %s", browser.program.c_str(), err.c_str()));
    platform::openInDefaultBrowser(url);
    return false;
  }
  return wait && Clock::now() - started > 4s;
}
