#include "fs/file_stamp.h"

#include <windows.h>

#include "fs/os_error.h"
#include "fs/paths.h"
#include "platform/windows/filetime.h"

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
