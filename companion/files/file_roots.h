#pragma once
// The folders the file endpoints read in: the discovered save folders and the
// game folder, kept between requests, and the user's choice among them.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "files/cached.h"
#include "files/game_dir.h"
#include "files/save_roots.h"

// What the user chose, as the settings hold it.
struct FolderChoice {
  std::string saveRoot;  // the chosen save root's id; empty = automatic
  std::string saveDir;   // a save folder the user picked, its own root; empty = none
  std::string gameDir;   // the chosen game folder; empty = automatic
};

// How long discovered folders are kept, and how young they may be remade
// after a miss.
inline constexpr std::chrono::steady_clock::duration kFoundMaxAge = std::chrono::seconds(10);
inline constexpr std::chrono::steady_clock::duration kFoundMinAge = std::chrono::seconds(1);

class FileRoots {
  std::function<FolderChoice()> choice_;  // first: the kept folders are made from it

 public:
  explicit FileRoots(std::function<FolderChoice()> choice)
      : choice_(std::move(choice)),
        saves([this] { return saveRoots(choice_().saveDir); }, kFoundMaxAge, kFoundMinAge),
        game([this] { return gameDir(choice_().gameDir); }, kFoundMaxAge, kFoundMinAge) {}
  FolderChoice choice() const { return choice_(); }

  // Kept between requests: walking every save folder on each read would make
  // a sync check cost grow with the square of the characters. /api/info
  // always looks afresh; `locate` remakes them on a miss.
  Cached<std::vector<Root>> saves;
  Cached<GameDir> game;
};
