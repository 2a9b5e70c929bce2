#include "core/save_roots.h"

#include <algorithm>
#include <filesystem>

#include "core/config.h"
#include "core/file_stamp.h"
#include "core/path_clean.h"
#include "core/paths.h"
#include "core/steam_library.h"
#include "core/text.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {
constexpr int kMaxDepth = 5;
constexpr const char* kSteamAppId = "219990";
constexpr const char* kLocalLabel = "Local saves (Documents)";
constexpr const char* kCloudLabel = "Steam Cloud saves";

// Entries of a folder sorted by name; empty when it can't be listed.
std::vector<fs::directory_entry> sortedEntries(const std::string& dir) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return fromPath(a.path().filename()) < fromPath(b.path().filename());
  });
  return out;
}

bool sameFolderAsAny(const std::vector<Root>& roots, const std::string& path) {
  std::error_code ec;
  for (const auto& r : roots)
    if (fs::equivalent(toPath(r.Path), toPath(path), ec)) return true;
  return false;
}

std::vector<std::string> allSteamLibraries(const std::vector<std::string>& steams) {
  std::vector<std::string> libs;
  for (const auto& steam : steams)
    for (const auto& lib : steamLibraries(steam))
      if (!containsFold(libs, lib)) libs.push_back(lib);
  return libs;
}
}  // namespace

Json rootJson(const Root& r) {
  return {{"id", r.ID}, {"label", r.Label}, {"path", r.Path}, {"count", r.Count}, {"newest", r.Newest}};
}

void walkSaves(const std::string& dir, int depth, const std::regex& saveSkip, const SaveVisit& visit) {
  for (const auto& e : sortedEntries(dir)) {
    std::string name = fromPath(e.path().filename());
    std::error_code ec;
    if (e.is_directory(ec)) {
      if (depth < kMaxDepth && !std::regex_search(name, saveSkip)) walkSaves(fromPath(e.path()), depth + 1, saveSkip, visit);
    } else if (equalFold(name, "player.gdc")) {
      std::string path = fromPath(e.path());
      if (auto st = fileStamp(path); st.ok()) visit(path, st.value.mtimeMs);
    }
  }
}

Root describeRoot(const std::string& id, const std::string& label, const std::string& path, const std::regex& saveSkip) {
  Root r{id, label, path};
  walkSaves(path, 0, saveSkip, [&](const std::string&, int64_t mtime) {
    r.Count++;
    r.Newest = std::max(r.Newest, mtime);
  });
  return r;
}

std::vector<Root> saveRoots(const std::regex& saveSkip) {
  std::vector<Root> roots;
  std::vector<std::string> steams = platform::steamDirs();

  for (const auto& dir : platform::localSaveCandidates(allSteamLibraries(steams))) {
    if (!isDir(dir) || sameFolderAsAny(roots, dir)) continue;
    size_t n = roots.size() + 1;
    std::string id = n == 1 ? "local" : format("local:%zu", n);
    std::string label = n == 1 ? kLocalLabel : format("Local saves (Documents %zu)", n);
    roots.push_back(describeRoot(id, label, dir, saveSkip));
  }

  size_t clouds = 0;
  for (const auto& steam : steams) {
    for (const auto& e : sortedEntries(joinFs(steam, "userdata"))) {
      std::string account = fromPath(e.path().filename());
      std::string save = joinFs(joinFs(joinFs(fromPath(e.path()), kSteamAppId), "remote"), "save");
      std::error_code ec;
      if (!e.is_directory(ec) || !isDir(save)) continue;
      roots.push_back(describeRoot("steam:" + account, std::string(kCloudLabel) + " (Steam account " + account + ")", save,
                                   saveSkip));
      clouds++;
    }
  }
  if (clouds == 1)
    for (auto& r : roots)
      if (r.ID.rfind("steam:", 0) == 0) r.Label = kCloudLabel;
  return roots;
}

std::optional<Root> activeRoot(const std::vector<Root>& roots, ConfigStore& config) {
  std::string chosen = config.get().SaveRoot;
  if (!chosen.empty())
    for (const auto& r : roots)
      if (r.ID == chosen) return r;
  const Root* best = nullptr;
  for (const auto& r : roots)
    if (r.Count > 0 && (!best || r.Newest > best->Newest)) best = &r;
  if (best) return *best;
  if (!roots.empty()) return roots.front();
  return std::nullopt;
}
