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

// One argument quoted for a command line as CommandLineToArgvW splits it.
std::wstring quoteArg(const std::wstring& arg);

// The program followed by its arguments, each quoted where needed.
std::wstring commandLine(const std::string& program, const std::vector<std::string>& args);

// The system's text for an error code, without the trailing full stop.
std::string systemMessage(DWORD code);

}  // namespace platform
