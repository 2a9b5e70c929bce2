#include "fs/os_error.h"

#include <windows.h>

std::string lastOsError(const std::string& op, const std::string& path) {
  return osError(op, path, std::error_code(int(GetLastError()), std::system_category()));
}
