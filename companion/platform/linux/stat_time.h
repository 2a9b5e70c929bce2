#pragma once
// A stat's modification time as the companion's millisecond stamps.
#include <sys/stat.h>

#include <cstdint>

inline int64_t mtimeMillis(const struct stat& st) {
  return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}
