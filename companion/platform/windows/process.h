#pragma once
// Starting programs on Windows.
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// Process-start attributes for helpers the user should never see: the window
// hidden and no console created.
struct Hidden {
  STARTUPINFOW startup;
  DWORD flags;
};
Hidden hidden();

// The program followed by its arguments, each quoted where needed.
std::wstring commandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
