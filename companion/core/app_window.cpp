#include "core/app_window.h"

#include <filesystem>

#include "core/atomic_write.h"
#include "core/paths.h"
#include "core/text.h"
#include "platform/platform.h"

bool openWindow(App& app, bool wait) {
  using namespace std::chrono_literals;
  const std::string url = app.appURL();
  const std::string browser = platform::browserPath();
  if (browser.empty()) {
    platform::openInDefaultBrowser(url);
    return false;
  }

  // A profile of its own, made once; background mode off so that closing the
  // window ends the browser process the watcher waits for.
  const std::string profile = joinPath(app.dataDir, "window");
  if (!isDir(profile)) {
    std::error_code ec;
    std::filesystem::create_directories(toPath(profile), ec);
    writeAtomic(joinPath(profile, "Local State"), R"({"background_mode":{"enabled":false}})");
  }

  const std::vector<std::string> args = {
      "--app=" + url,
      "--user-data-dir=" + profile,
      "--window-size=1440,920",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-features=msEdgeStartupBoost,msImplicitSignin",
  };
  const auto started = Clock::now();
  if (auto err = platform::startProgram(browser, args, wait); !err.empty()) {
    app.log.line(format("couldn't start %s: %s", browser.c_str(), err.c_str()));
    platform::openInDefaultBrowser(url);
    return false;
  }
  return wait && Clock::now() - started > 4s;
}
