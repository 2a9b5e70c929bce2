#pragma once
// The game's install folder: the one configured, else the first found.
#include <string>
#include <vector>

// True when `path` holds "database" with a file "database.arz" in it that is
// not empty. Whether it reads as a database is the page's to say, in words.
bool isGameDir(const std::string& path);

struct GameDir {
  std::string path;  // the configured folder even when it fails the test; else the first install found
  bool found = false;
};
// Searches afresh on every call; a configured folder is never replaced.
GameDir gameDir(const std::string& configured);

// Every Steam library's steamapps/common/Grim Dawn, then the other stores'.
std::vector<std::string> gameCandidates();
