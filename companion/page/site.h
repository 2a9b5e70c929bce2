#pragma once
// The page on the companion's side: the copy in use, and what serving it,
// refreshing it and relaying the map data work with.
#include <atomic>
#include <string>

#include "http/reply.h"
#include "platform/release_key_change.h"
#include "util/log.h"

// The downloaded copy ("site" in the data folder) once a refresh took or
// found one; until then the copy built in.
struct SiteCopy {
  std::string dir;
  std::atomic<bool> downloaded{false};
  std::string from() const { return downloaded ? "downloaded" : "built-in"; }
};

// The page refresh: the copy, the web site and the key its manifest must be signed with.
struct SiteContext {
  SiteCopy& copy;
  const std::string& siteBase;
  platform::ReleaseKey& releaseKey;
  Log& log;
};

// The map-data relay: the map service and the data folder its copies are kept in.
struct MapContext {
  const std::string& mapBase;
  const std::string& dataDir;
  Log& log;
};

// "/" and every path without an endpoint: the page and its images.
void serveSite(SiteCopy& copy, const Req& req, Res& res);
// GET /api/gt
void apiGrimtools(MapContext& ctx, const Req& req, Res& res);
