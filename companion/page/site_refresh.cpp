#include "page/site_refresh.h"

#include <filesystem>
#include <mutex>
#include <regex>
#include <set>

#include "fs/atomic_write.h"
#include "fs/path_clean.h"
#include "fs/read_only_file.h"
#include "fs/paths.h"
#include "page/site_manifest.h"
#include "util/text.h"
#include "util/version.h"
#include "util/version_order.h"
#include "platform/platform.h"
#include "platform/release_crypto.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxDownload = 32u << 20;
// A manifest lists a few dozen files: a few kilobytes.
constexpr size_t kMaxManifest = 64u << 10;

// The site folder is replaced by renames, so two refreshes must never share
// the staging folder. Waiting for another refresh counts against the budget.
std::timed_mutex refreshLock;

// Asset references in a page: a path under "assets/" with an image, style,
// script, data or font extension.
const std::regex& assetPattern() {
  static const std::regex pattern(R"((assets/[A-Za-z0-9_./-]+\.(?:webp|png|jpe?g|gif|svg|ico|css|js|json|woff2?)))");
  return pattern;
}

std::string sizeText(size_t n) { return n >= (1u << 20) ? format("%zu MiB", n >> 20) : format("%zu KiB", n >> 10); }

// One file, in the time left before `deadline` and within `maxBody` bytes:
// a longer one is an error, never read on.
Result<std::string> download(const SiteContext& ctx, const std::string& path, Clock::time_point deadline,
                             size_t maxBody = kMaxDownload) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return Result<std::string>::fail(path + ": out of time");
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string url = format("%s%s?app=%s&t=%lld", ctx.siteBase.c_str(), path.c_str(), kVersion,
                           static_cast<long long>(now.count()));
  auto r = platform::httpGet(url, {{"User-Agent", std::string("Cairnkeeper/") + kVersion}}, left, maxBody);
  if (!r.ok()) return Result<std::string>::fail(r.err);
  if (r.value.status != 200) return Result<std::string>::fail(format("%s: HTTP %d", path.c_str(), r.value.status));
  if (r.value.cut) return Result<std::string>::fail(path + ": larger than " + sizeText(maxBody));
  return {std::move(r.value.body), ""};
}

// Writes one downloaded file under the staging folder, creating its folders.
std::string stage(const std::string& staging, const std::string& rel, const std::string& bytes) {
  std::string path = joinFs(staging, rel);
  std::error_code ec;
  fs::create_directories(toPath(parentDir(path)), ec);
  if (ec) return "mkdir " + parentDir(path) + ": " + ec.message();
  return writeAtomic(path, bytes);
}

std::string renameDir(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(toPath(from), toPath(to), ec);
  return ec ? "rename " + from + " " + to + ": " + ec.message() : "";
}

void removeAll(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(toPath(dir), ec);
}
}  // namespace

bool hasPageMarker(std::string_view page) { return page.find("Cairnkeeper") != std::string_view::npos; }

std::vector<std::string> assetPaths(const std::string& page) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (std::sregex_iterator it(page.begin(), page.end(), assetPattern()), end; it != end; ++it) {
    std::string p = (*it)[1].str();
    if (p.find("..") != std::string::npos || !seen.insert(p).second) continue;
    out.push_back(p);
  }
  return out;
}

namespace {
// The version of the downloaded copy, when it may be served: its manifest
// checks against the release key and is not older than this program's own
// page. Otherwise the error; a copy from before pages were signed has none.
Result<std::string> copyVersion(const SiteContext& ctx) {
  auto text = readWholeFile(joinPath(ctx.copy.dir, kSiteManifest));
  if (!text.ok()) return Result<std::string>::fail(text.err);
  auto m = parseSiteManifest(text.value);
  if (!m.ok()) return Result<std::string>::fail(m.err);
  if (auto problem = siteManifestProblem(m.value, ctx.releaseKey.current(), kVersion); !problem.empty())
    return Result<std::string>::fail(problem);
  return {m.value.version, ""};
}
}  // namespace

void adoptSiteCopy(const SiteContext& ctx) {
  if (!isFile(joinPath(ctx.copy.dir, "index.html"))) return;
  auto inUse = copyVersion(ctx);
  if (inUse.ok()) ctx.copy.downloaded = true;
  else ctx.log.line("site copy not used: " + inUse.err);
}

void refreshSite(const SiteContext& ctx, std::chrono::nanoseconds budget) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(budget);
  std::unique_lock lock(refreshLock, std::defer_lock);
  if (!lock.try_lock_until(deadline))
    return ctx.log.line("site update skipped: another refresh was still running");
  // Never back to a page older than the copy on disk.
  std::string oldest = kVersion;
  if (auto onDisk = copyVersion(ctx); onDisk.ok() && newer(onDisk.value, oldest)) oldest = onDisk.value;

  // Everything is checked against the signed manifest before anything is staged.
  auto skipped = [&](const std::string& err) { ctx.log.line("site update skipped: " + err); };
  auto listing = download(ctx, kSiteManifest, deadline, kMaxManifest);
  if (!listing.ok()) return skipped(listing.err);
  auto manifest = parseSiteManifest(listing.value);
  if (!manifest.ok()) return skipped(manifest.err);
  std::string key = ctx.releaseKey.signing(manifest.value.keyChanges, [&](const std::string& k) {
    return platform::signedBy(siteSignedText(manifest.value), manifest.value.sig, k);
  });
  if (auto problem = siteManifestProblem(manifest.value, key.empty() ? ctx.releaseKey.current() : key, oldest);
      !problem.empty())
    return skipped(problem);

  auto page = download(ctx, "index.html", deadline);
  if (page.ok() && !hasPageMarker(page.value)) page.err = "index.html: not a Cairnkeeper page";
  if (page.ok()) page.err = siteFileProblem(manifest.value, "index.html", page.value);
  if (!page.ok()) return skipped(page.err);

  auto incomplete = [&](const std::string& err) {
    ctx.log.line("site update incomplete (" + err + "), keeping the previous copy");
  };
  std::vector<std::pair<std::string, std::string>> files{{"index.html", page.value}, {kSiteManifest, listing.value}};
  auto assets = assetPaths(page.value);
  for (const auto& rel : assets) {
    auto file = download(ctx, rel, deadline);
    if (file.ok()) file.err = siteFileProblem(manifest.value, rel, file.value);
    if (!file.ok()) return incomplete(file.err);
    files.emplace_back(rel, std::move(file.value));
  }

  const std::string staging = ctx.copy.dir + ".new";
  const std::string previous = ctx.copy.dir + ".old";
  removeAll(staging);
  std::error_code ec;
  fs::create_directories(toPath(joinPath(staging, "assets")), ec);
  std::string staged = ec ? "mkdir " + staging + ": " + ec.message() : "";
  for (size_t i = 0; staged.empty() && i < files.size(); i++) staged = stage(staging, files[i].first, files[i].second);
  if (!staged.empty()) {
    removeAll(staging);
    return incomplete(staged);
  }

  removeAll(previous);
  renameDir(ctx.copy.dir, previous);  // fails harmlessly when there is no copy yet
  if (auto err = renameDir(staging, ctx.copy.dir); !err.empty()) {
    renameDir(previous, ctx.copy.dir);
    removeAll(staging);
    return ctx.log.line("site update failed: " + err);
  }
  removeAll(previous);
  ctx.copy.downloaded = true;
  ctx.log.line(format("site updated (%d assets)", int(assets.size())));
}
