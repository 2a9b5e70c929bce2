#pragma once
// The save folder as the page's own walk of it finds it (`scanFolder` in the
// page's sync/folder.js), so that a check can ask the companion for it in its
// one request instead of listing folder by folder: the character files and
// the account-wide files, and the difficulties each folder has played. Walked
// beneath the root as /api/ls lists (fs/dir_listing), within the same bounds
// as the page's walk.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TreeFile {
  std::string path;  // under the root, parts joined by "/"
  uint64_t size = 0;
  int64_t mtimeMs = 0;
};

struct SaveTree {
  std::vector<TreeFile> files;
  // A folder (under the root, "" for the root itself) → the difficulties (0
  // Normal, 1 Elite, 2 Ultimate) whose folder under its world map folder
  // holds a map or quest file.
  std::map<std::string, std::vector<int>> played;
  // Of the names alone: a save the game rewrites keeps it; a file or a
  // played difficulty that comes or goes changes it.
  std::string stamp;
};

struct TreeBounds {
  int depth = 5;              // folders this many levels below the root are the last looked into
  size_t entries = 20000;     // entries looked at, in all
};

// A root that can't be listed gives an empty tree, as the page's walk of a
// folder that is gone finds nothing; a folder below it that can't be listed
// is passed over.
SaveTree saveTree(const std::string& root, TreeBounds bounds = {});
