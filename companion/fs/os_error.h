#pragma once
// The text of a failed file operation: the operation, the path and the
// system's reason, as in "open C:\x\tracker.json.tmp: access is denied".
#include <string>
#include <system_error>

std::string osError(const std::string& op, const std::string& path, std::error_code ec);
// The same for the calling thread's last errno (or, on Windows, GetLastError);
// in platform/<system>/os_error.cpp.
std::string lastOsError(const std::string& op, const std::string& path);
