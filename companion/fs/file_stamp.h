#pragma once
// A file's size, kind and modification time, read from the system directly:
// std::filesystem on Windows keeps whole seconds only, and the page tells saves
// apart by their modification time in milliseconds. Each system's form is in
// platform/<system>/file_stamp.cpp.
#include <cstdint>
#include <string>

#include "util/result.h"

struct FileStamp {
  bool dir = false;
  uint64_t size = 0;
  int64_t mtimeMs = 0;  // ms since 1970-01-01 UTC
};

Result<FileStamp> fileStamp(const std::string& path);

