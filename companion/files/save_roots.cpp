#include "files/save_roots.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string_view>

#include "fs/file_stamp.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "fs/real_path.h"
#include "files/save_folder.h"
#include "files/steam_library.h"
#include "util/text.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {
constexpr int kMaxDepth = 5;

// Folders of the game's own that hold no characters, skipped while counting
// saves (written for a case-insensitive match).
const std::regex& saveSkip() {
  static const std::regex pattern(R"(\.map$|^levels_|^formulas|^settings)", std::regex::icase);
  return pattern;
}
// A save folder holds a few hundred entries; past this many a scan stops, so
// a wrong folder costs a moment, never minutes.
constexpr size_t kMaxEntries = 20000;
constexpr const char* kSteamAppId = "219990";
constexpr const char* kChosenLabel = "Chosen folder";
constexpr const char* kCloudLabel = "Steam Cloud saves";

// Entries of a folder sorted by name, at most `most` of them; empty when it
// can't be listed.
std::vector<fs::directory_entry> sortedEntries(const std::string& dir, size_t most = kMaxEntries) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end && out.size() < most; it.increment(ec))
    out.push_back(*it);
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

// The system's own trees on Linux: endless, or not files at all.
bool systemTree(const std::string& real) {
  for (std::string_view top : {"/proc", "/sys", "/dev"})
    if (real == top || (real.rfind(top, 0) == 0 && real[top.size()] == '/')) return true;
  return false;
}

// One scan: each real folder is entered once, however many links lead back
// to it, and the entries looked at are counted against kMaxEntries.
struct Walk {
  std::string realRoot;
  const SaveVisit& visit;
  std::set<std::string> entered;
  size_t entries = 0;
};

void walkBelow(Walk& w, const std::string& dir, int depth) {
  for (const auto& e : sortedEntries(dir, kMaxEntries - w.entries)) {
    if (++w.entries >= kMaxEntries) return;
    std::string name = fromPath(e.path().filename());
    std::string path = fromPath(e.path());
    std::error_code ec;
    if (e.is_directory(ec)) {
      if (depth >= kMaxDepth || std::regex_search(name, saveSkip())) continue;
      // A link is followed only while it stays inside the root: one to "/"
      // would walk the whole disk on every scan.
      std::string real = realPath(path);
      if (real.empty() || !within(w.realRoot, real, kNativeStyle) || systemTree(real)) continue;
      if (w.entered.insert(real).second) walkBelow(w, path, depth + 1);
    } else if (equalFold(name, "player.gdc")) {
      if (e.is_symlink(ec) && !insideRoot(w.realRoot, path)) continue;
      if (auto st = fileStamp(path); st.ok()) w.visit(path, st.value.mtimeMs);
    }
  }
}
}  // namespace

Json rootJson(const Root& r) {
  return {{"id", r.ID}, {"label", r.Label}, {"path", r.Path}, {"count", r.Count}, {"newest", r.Newest}};
}

void walkSaves(const std::string& root, const SaveVisit& visit) {
  std::string realRoot = realPath(root);
  if (realRoot.empty() || systemTree(realRoot)) return;
  Walk w{realRoot, visit, {realRoot}};
  walkBelow(w, root, 0);
}

Root describeRoot(const std::string& id, const std::string& label, const std::string& path) {
  Root r{id, label, path};
  walkSaves(path, [&](const std::string&, int64_t mtime) {
    r.Count++;
    r.Newest = std::max(r.Newest, mtime);
  });
  return r;
}

std::vector<Root> saveRoots(const std::string& chosenDir) {
  std::vector<Root> roots;
  // A folder chosen before "main" stood for "save" is taken the same way now.
  std::string chosen = chosenDir.empty() ? "" : saveFolderOf(chosenDir);
  if (!chosen.empty() && isDir(chosen)) roots.push_back(describeRoot(kChosenRootId, kChosenLabel, chosen));

  std::vector<std::string> steams = platform::steamDirs();
  for (const auto& c : platform::localSaveCandidates(allSteamLibraries(steams))) {
    if (!isDir(c.path) || sameFolderAsAny(roots, c.path)) continue;
    // A second root from the same place is numbered: "proton:2", "Steam (Proton) 2".
    size_t n = 1 + std::count_if(roots.begin(), roots.end(), [&](const Root& r) {
                 return r.ID == c.id || r.ID.rfind(c.id + ":", 0) == 0;
               });
    std::string id = n == 1 ? c.id : c.id + ":" + std::to_string(n);
    std::string label = n == 1 ? c.label : c.label + " " + std::to_string(n);
    roots.push_back(describeRoot(id, label, c.path));
  }

  size_t clouds = 0;
  for (const auto& steam : steams) {
    for (const auto& e : sortedEntries(joinFs(steam, "userdata"))) {
      std::string account = fromPath(e.path().filename());
      std::string save = joinFs(joinFs(joinFs(fromPath(e.path()), kSteamAppId), "remote"), "save");
      std::error_code ec;
      if (!e.is_directory(ec) || !isDir(save)) continue;
      roots.push_back(describeRoot("steam:" + account, std::string(kCloudLabel) + " (Steam account " + account + ")", save));
      clouds++;
    }
  }
  if (clouds == 1)
    for (auto& r : roots)
      if (r.ID.rfind("steam:", 0) == 0) r.Label = kCloudLabel;
  return roots;
}

std::vector<std::string> saveFoldersLooked(const std::string& chosenDir) {
  std::vector<std::string> looked;
  if (!chosenDir.empty()) looked.push_back(chosenDir);
  std::vector<std::string> steams = platform::steamDirs();
  for (const auto& c : platform::localSaveCandidates(allSteamLibraries(steams))) looked.push_back(c.path);
  for (const auto& steam : steams)
    looked.push_back(joinFs(joinFs(joinFs(joinFs(joinFs(steam, "userdata"), "<account>"), kSteamAppId), "remote"), "save"));
  return looked;
}

std::optional<Root> activeRoot(const std::vector<Root>& roots, const std::string& chosen) {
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
