#pragma once
// A stat's modification time as the companion's millisecond stamps, and the
// whole stamp of a stat.
#include <sys/stat.h>

#include <cstdint>

#include "fs/file_stamp.h"

inline int64_t mtimeMillis(const struct stat& st) {
  return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

inline FileStamp statStamp(const struct stat& st) {
  FileStamp s;
  s.dir = S_ISDIR(st.st_mode);
  s.size = s.dir ? 0 : uint64_t(st.st_size);
  s.mtimeMs = mtimeMillis(st);
  return s;
}
