#pragma once
// What installation and self-update work with, and their endpoints:
// /api/autostart and /api/update.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "http/reply.h"
#include "platform/release_key_change.h"
#include "util/log.h"

// The web site, the key a release must be signed with, the data folder
// (removed with the program when asked), the icon of the menu entry, and what
// the companion passes in: the page refresh, which copy of the page is in use,
// and the graceful stop.
struct UpdateContext {
  Log& log;
  const std::string& siteBase;
  platform::ReleaseKey& releaseKey;
  const std::string& dataDir;
  std::string_view icon;
  std::function<void(std::chrono::nanoseconds budget)> refreshSite;  // the whole refresh within the budget
  std::function<std::string()> siteFrom;
  std::function<void(const std::string& reason)> shutdown;
};

void getAutostart(const Req& req, Res& res);
void postAutostart(const Req& req, Res& res);
void apiUpdate(UpdateContext& ctx, const Req& req, Res& res);
