#include "fs/os_error.h"

#include <cerrno>

std::string lastOsError(const std::string& op, const std::string& path) {
  return osError(op, path, std::error_code(errno, std::generic_category()));
}
