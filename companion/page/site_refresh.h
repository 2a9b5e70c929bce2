#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "page/site.h"

// Serves the downloaded copy of the page from now on when its signed manifest
// checks; the log says why when it doesn't.
void adoptSiteCopy(const SiteContext& ctx);

// Brings the downloaded copy of the page up to date from the web site, taking
// only a page and assets that match a signed manifest (site_manifest.h) no
// older than the copy on disk, all within `budget`; the manifest is refused
// unread past 64 KiB. Everything it does or fails to do goes to the log, in
// one line that begins "site update". A refresh asked for while another runs
// waits for it. The copy served changes only by the swap at its end.
void refreshSite(const SiteContext& ctx, std::chrono::nanoseconds budget);

// True when a downloaded page carries the product's name, so that a captive
// portal's or a host's error page is never taken for the page.
bool hasPageMarker(std::string_view page);

// The distinct asset paths the page references, in order of appearance,
// without those that step out of the folder.
std::vector<std::string> assetPaths(const std::string& page);
