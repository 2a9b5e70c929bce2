#pragma once
// Folders listed and entries looked at beneath a root, the way
// ReadOnlyFile::openBeneath opens files: a link swapped into the path after
// it was resolved is refused ("leads out of its folder"), never followed.
// Each system's form is in platform/<system>/dir_beneath.cpp.
#include <string>
#include <vector>

#include "fs/file_stamp.h"
#include "util/result.h"

struct DirEntry {
  std::string name;
  bool link = false;  // a symbolic link (or on Windows any reparse point); its stamp is the link's own
  FileStamp stamp;
};

// The entries of the folder `dir` (links followed, so it holds none), which
// is `root` or lies inside it; unsorted, without "." and "..".
Result<std::vector<DirEntry>> listBeneath(const std::string& root, const std::string& dir);

// The stamp of `path` (links followed) inside `root`, opened beneath it.
Result<FileStamp> stampBeneath(const std::string& root, const std::string& path);
