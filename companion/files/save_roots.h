#pragma once
// The game's save folders: the one the user picked, local ones and Steam Cloud ones, each described by
// how many characters it holds and when one was last saved.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "http/reply.h"

struct Root {
  std::string ID;     // "id": "chosen", "local", "proton", "proton:2", … or "steam:" + account
  std::string Label;  // "label"
  std::string Path;   // "path"
  int Count = 0;      // "count": character files found
  int64_t Newest = 0; // "newest": their latest modification time, ms since 1970; 0 without any
};

Json rootJson(const Root& r);

// The id of the root made of the save folder the user picked.
inline constexpr const char* kChosenRootId = "chosen";

// Every candidate that exists: the folder the user picked (`chosenDir`, may be
// empty), local saves, then Steam Cloud; worked out afresh on every call.
std::vector<Root> saveRoots(const std::string& chosenDir);

// Where `saveRoots` looks, whether there or not: the picked folder, the local
// candidates and each Steam's "userdata/<account>/219990/remote/save", so
// that a search that found nothing can say where it looked.
std::vector<std::string> saveFoldersLooked(const std::string& chosenDir);

Root describeRoot(const std::string& id, const std::string& label, const std::string& path);

// Visits every "player.gdc" (in any case) at most five folder levels below
// `root`, skipping the game's own folders that hold no characters (maps,
// levels, formulas, settings), links that lead out of the root, and /proc,
// /sys and /dev; entries in name order. Each real folder is entered once, and
// a scan looks at 20,000 entries at most.
using SaveVisit = std::function<void(const std::string& path, int64_t mtimeMs)>;
void walkSaves(const std::string& root, const SaveVisit& visit);

// The user's choice when it names a root, else the root with the newest
// character (the earlier on a tie), else the first; nothing for an empty list.
std::optional<Root> activeRoot(const std::vector<Root>& roots, const std::string& chosenRoot);
