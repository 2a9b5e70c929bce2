#include "fs/file_stamp.h"

#include <sys/stat.h>

#include "fs/os_error.h"
#include "platform/linux/stat_time.h"

Result<FileStamp> fileStamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Result<FileStamp>::fail(lastOsError("stat", path));
  return {statStamp(st), ""};
}
