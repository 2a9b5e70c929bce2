#pragma once
// Windows command lines: one argument quoted so that the standard parsing
// (CommandLineToArgvW, the C runtime) reads it back unchanged. Pure text work,
// kept in the core so that it is tested everywhere.
#include <string>

std::string quoteWindowsArg(const std::string& arg);
