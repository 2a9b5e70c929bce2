#pragma once
// What a path names on disk once its links are followed: the check that keeps
// discovery and resolution inside a root however the links point.
#include <string>

// The path with every link followed, or empty when it doesn't exist.
std::string realPath(const std::string& path);

// Whether `path`, its links followed, is `realRoot` or lies below it; false
// when it can't be followed (missing, a dangling link).
bool insideRoot(const std::string& realRoot, const std::string& path);
