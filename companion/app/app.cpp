#include "app/app.h"

#include "app/api.h"
#include "files/chosen_folder.h"
#include "http/port.h"
#include "page/site_blob.h"
#include "page/site_refresh.h"
#include "util/text.h"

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

namespace {
// The menu entry's icon on Linux: the page's own, built in.
std::string_view builtInIcon() {
  for (const auto& f : siteFiles())
    if (f.name == "assets/app-icon.png") return {reinterpret_cast<const char*>(f.data), f.size};
  return {};
}
}  // namespace

App::App()
    : settings{config, dataDir, chosenSaveFolder, chosenGameFolder, kChosenRootId, [this] { return infoRecord(*this); }},
      update{log,
             siteBase,
             releaseKey,
             dataDir,
             builtInIcon(),
             [this](std::chrono::nanoseconds budget) {
               if (!site.downloaded) adoptSiteCopy(siteRefresh);
               refreshSite(siteRefresh, budget);
             },
             [this] { return site.from(); },
             [this](const std::string& reason) { shutdown(reason); }} {}

std::string App::appURL() const { return format("http://127.0.0.1:%d/", kPort); }

void App::shutdown(const std::string& reason) {
  log.line("shutting down: " + reason);
  quit.offer();
}
