#pragma once
// The companion's settings ("config.json" in the data folder).
#include <mutex>
#include <string>

struct Config {
  std::string SaveRoot;  // "saveRoot": the chosen save root's id; empty = automatic
  std::string GameDir;   // "gameDir": the chosen game folder; empty = automatic
  std::string SaveDir;   // "saveDir": a save folder the user picked, its own root; empty = none
};

// A save folder stored before it was checked, let go at start because it
// fails the check: the folder and why, until another is picked.
struct DroppedFolder {
  std::string path;
  std::string reason;
};

// Config under configLock. Readers copy it; /api/config is the only writer.
struct ConfigStore {
  std::mutex configLock;
  Config cfg;
  DroppedFolder dropped;
  Config get() {
    std::lock_guard lock(configLock);
    return cfg;
  }
  DroppedFolder droppedSaveDir() {
    std::lock_guard lock(configLock);
    return dropped;
  }
};

// Fills `store` from "config.json" in dataDir; never fails: a missing or
// malformed file leaves the settings empty, a member of the wrong type is skipped.
void loadConfig(ConfigStore& store, const std::string& dataDir);

// The file's text: members in field order, two-space indent, empty members
// left out, no final line feed ("{}" when all are empty).
std::string configText(const Config& cfg);

// Writes "config.json" atomically; the caller holds configLock. "" on success.
std::string saveConfig(const Config& cfg, const std::string& dataDir);
