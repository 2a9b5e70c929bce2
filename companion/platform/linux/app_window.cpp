// The application window on Linux: a Chromium-family browser in app mode
// (native, else a Flatpak), else the desktop's default browser through xdg-open.
#include <cstdlib>

#include "fs/path_clean.h"
#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace platform {

Browser findBrowser() {
  for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "microsoft-edge",
                           "brave-browser"}) {
    std::string path = findOnPath(name);
    if (!path.empty()) return {path, {}, ""};
  }
  // Flatpaks (the usual browsers on a Steam Deck). The sandbox can't write the
  // data folder, so the window's profile lives in the app's own folder.
  std::string flatpak = findOnPath("flatpak");
  const char* home = std::getenv("HOME");
  if (flatpak.empty() || !home || !*home) return {};
  for (const char* id : {"org.chromium.Chromium", "com.google.Chrome", "com.microsoft.Edge", "com.brave.Browser"}) {
    auto pid = spawn(flatpak, {"info", id});
    if (pid.ok() && waitExit(pid.value) == 0)
      return {flatpak, {"run", id}, joinFs(joinFs(joinFs(home, ".var/app"), id), "data/Cairnkeeper/window")};
  }
  return {};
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
