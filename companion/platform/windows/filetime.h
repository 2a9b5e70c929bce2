#pragma once
// Windows file times as the companion's millisecond stamps, and the whole
// stamp of the file information Windows gives.
#include <windows.h>

#include <cstdint>

#include "fs/file_stamp.h"

// A FILETIME's 100 ns ticks since 1601 as ms since 1970.
int64_t filetimeMillis(uint64_t ticks);

// From a WIN32_FILE_ATTRIBUTE_DATA or a BY_HANDLE_FILE_INFORMATION, which
// name these fields alike.
template <class Info>
FileStamp infoStamp(const Info& info) {
  FileStamp s;
  s.dir = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  s.size = s.dir ? 0 : (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  s.mtimeMs = filetimeMillis((uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
  return s;
}
