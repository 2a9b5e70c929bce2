#pragma once
// A folder beneath a root as the page is shown it: /api/ls lists it, and the
// walk of the save folder (files/save_tree) goes through it the same way.
#include <string>
#include <vector>

#include "fs/file_stamp.h"
#include "util/result.h"

struct ListedEntry {
  std::string name;
  std::string path;  // where it really is (a link's target): what is listed or read further
  FileStamp stamp;   // of what `path` names
};

// The entries of `dir` (a real path, `root` or inside it), sorted by name in
// byte order. A link is shown as what it leads to, and only when that lies
// inside the root and is neither `dir` nor a folder above it: a link out
// couldn't be listed or read anyway, and one back up would make every walk of
// the tree endless. Fails as listBeneath does.
Result<std::vector<ListedEntry>> listInside(const std::string& root, const std::string& dir);
