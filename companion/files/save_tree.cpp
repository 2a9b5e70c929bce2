#include "files/save_tree.h"

#include <algorithm>
#include <string_view>

#include "fs/dir_listing.h"
#include "platform/release_crypto.h"
#include "util/text.h"

namespace {
// The names the page's walk looks for, in the same forms: the account-wide
// files (shared stashes and material storages), character files, the world
// map folders with their difficulty folders and the files that mark one
// played, and the folders that hold no characters (the per-level map folders,
// the formula and settings folders).
bool sharedFile(const std::string& name) {
  std::string n = lowerAscii(name);
  return n == "transfer.gst" || n == "transfer.gsh" || n == "reagents.gst" || n == "reagents.gsh";
}
bool characterFile(const std::string& name) { return endsWithFold(name, ".gdc"); }
bool worldMap(const std::string& name) {
  std::string n = lowerAscii(name);
  constexpr std::string_view head = "levels_world", tail = ".map";
  if (n.size() <= head.size() + tail.size() || !n.starts_with(head) || !n.ends_with(tail)) return false;
  return std::all_of(n.begin() + head.size(), n.end() - tail.size(), [](char c) { return c >= '0' && c <= '9'; });
}
bool skipped(const std::string& name) {
  std::string n = lowerAscii(name);
  return n.ends_with(".map") || n.starts_with("levels_") || n.starts_with("formulas") || n.starts_with("settings");
}
int difficulty(const std::string& name) {
  static const char* const kNames[] = {"normal", "elite", "ultimate"};
  for (int d = 0; d < 3; d++)
    if (equalFold(name, kNames[d])) return d;
  return -1;
}
bool playedFile(const std::string& name) { return equalFold(name, "map.fow") || equalFold(name, "quests.gdd"); }

struct Walk {
  const std::string& root;
  TreeBounds bounds;
  SaveTree tree;
  size_t looked = 0;

  std::vector<ListedEntry> list(const std::string& dir) {
    auto entries = listInside(root, dir);
    return entries.ok() ? std::move(entries.value) : std::vector<ListedEntry>{};
  }

  void playedIn(const std::string& folder, const std::string& map) {
    std::vector<int>& diffs = tree.played[folder];
    for (const ListedEntry& sub : list(map)) {
      int d = difficulty(sub.name);
      if (d < 0 || !sub.stamp.dir) continue;
      for (const ListedEntry& f : list(sub.path)) {
        if (f.stamp.dir || !playedFile(f.name)) continue;
        if (std::find(diffs.begin(), diffs.end(), d) == diffs.end()) diffs.push_back(d);
        break;
      }
    }
  }

  // False once the bound on entries is passed: the walk stops there.
  bool walk(const std::string& dir, const std::string& rel, int depth) {
    for (const ListedEntry& e : list(dir)) {
      if (++looked > bounds.entries) return false;
      std::string path = rel.empty() ? e.name : rel + "/" + e.name;
      if (!e.stamp.dir) {
        if (sharedFile(e.name) || characterFile(e.name)) tree.files.push_back({path, e.stamp.size, e.stamp.mtimeMs});
      } else if (worldMap(e.name)) {
        playedIn(rel, e.path);
      } else if (depth < bounds.depth && !skipped(e.name)) {
        if (!walk(e.path, path, depth + 1)) return false;
      }
    }
    return true;
  }
};

std::string stampOf(const SaveTree& tree) {
  std::string names;
  for (const TreeFile& f : tree.files) names += f.path + '\n';
  for (const auto& [folder, diffs] : tree.played) {
    std::vector<int> sorted = diffs;
    std::sort(sorted.begin(), sorted.end());
    names += '\0' + folder;
    for (int d : sorted) names += ' ' + std::to_string(d);
    names += '\n';
  }
  return platform::sha256Hex(names);
}
}  // namespace

SaveTree saveTree(const std::string& root, TreeBounds bounds) {
  Walk w{root, bounds, {}};
  w.walk(root, "", 0);
  // A world map folder with no played difficulty says nothing.
  std::erase_if(w.tree.played, [](const auto& p) { return p.second.empty(); });
  w.tree.stamp = stampOf(w.tree);
  return std::move(w.tree);
}
