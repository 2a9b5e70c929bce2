#include "core/file_stamp.h"

#include "core/os_error.h"

#ifdef _WIN32
#include <windows.h>

#include "core/paths.h"

int64_t filetimeMillis(uint64_t ticks) { return int64_t(ticks / 10000) - 11644473600000LL; }

Result<FileStamp> fileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(toPath(path).c_str(), GetFileExInfoStandard, &a))
    return Result<FileStamp>::fail(lastOsError("stat", path));
  FileStamp s;
  s.dir = a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  s.size = s.dir ? 0 : (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  s.mtimeMs = filetimeMillis((uint64_t(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime);
  return {s, ""};
}

#else
#include <sys/stat.h>

Result<FileStamp> fileStamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Result<FileStamp>::fail(lastOsError("stat", path));
  FileStamp s;
  s.dir = S_ISDIR(st.st_mode);
  s.size = s.dir ? 0 : uint64_t(st.st_size);
  s.mtimeMs = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return {s, ""};
}
#endif
