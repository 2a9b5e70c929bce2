#include "fs/file_stamp.h"

#include <windows.h>

#include "fs/os_error.h"
#include "fs/paths.h"
#include "platform/windows/filetime.h"

Result<FileStamp> fileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(toPath(path).c_str(), GetFileExInfoStandard, &a))
    return Result<FileStamp>::fail(lastOsError("stat", path));
  return {infoStamp(a), ""};
}
