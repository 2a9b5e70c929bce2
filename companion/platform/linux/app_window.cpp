// The application window on Linux: a Chromium-family browser in app mode,
// else the desktop's default browser through xdg-open.
#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace platform {

std::string browserPath() {
  for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "microsoft-edge",
                           "brave-browser"}) {
    std::string path = findOnPath(name);
    if (!path.empty()) return path;
  }
  return "";
}

std::string startProgram(const std::string& path, const std::vector<std::string>& args, bool wait) {
  auto pid = spawn(path, args);
  if (!pid.ok()) return pid.err;
  if (wait) {
    waitExit(pid.value);
  } else {
    reapLater(pid.value);
  }
  return "";
}

void openInDefaultBrowser(const std::string& url) { startDetached("xdg-open", {url}); }

}  // namespace platform
