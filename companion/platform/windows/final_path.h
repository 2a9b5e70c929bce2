#pragma once
// Where an opened file or folder really is, whatever links led to it.
#include <windows.h>

#include <string>

// In the usual drive or share form; "" when the system can't say.
std::string finalPath(HANDLE h);

// Whether `h` is `root` itself (when `rootItself` is allowed) or lies below it.
bool handleWithin(HANDLE h, const std::string& root, bool rootItself);
