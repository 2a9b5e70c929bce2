#pragma once
// The game's save folders: local ones and Steam Cloud ones, each described by
// how many characters it holds and when one was last saved.
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/reply.h"

struct ConfigStore;

struct Root {
  std::string ID;     // "id": "local", "local:2", … or "steam:" + account
  std::string Label;  // "label"
  std::string Path;   // "path"
  int Count = 0;      // "count": character files found
  int64_t Newest = 0; // "newest": their latest modification time, ms since 1970; 0 without any
};

Json rootJson(const Root& r);

// Every candidate that exists: local saves first, then Steam Cloud; worked out
// afresh on every call.
std::vector<Root> saveRoots(const std::regex& saveSkip);

Root describeRoot(const std::string& id, const std::string& label, const std::string& path, const std::regex& saveSkip);

// Visits every "player.gdc" (in any case) at most five folder levels below
// `dir`, skipping folders whose names match `saveSkip`; entries in name order.
using SaveVisit = std::function<void(const std::string& path, int64_t mtimeMs)>;
void walkSaves(const std::string& dir, int depth, const std::regex& saveSkip, const SaveVisit& visit);

// The user's choice when it names a root, else the root with the newest
// character (the earlier on a tie), else the first; nothing for an empty list.
std::optional<Root> activeRoot(const std::vector<Root>& roots, ConfigStore& config);
