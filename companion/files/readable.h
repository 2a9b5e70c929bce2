#pragma once
// The files the page may read: under a root and of a kind the page parses.
#include <string>

#include "util/result.h"

class FileRoots;

// The full path of `rel` under `root`, or "not allowed" whatever the cause
// (unknown root, no such root, a path out of it, another kind of file).
Result<std::string> readablePath(FileRoots& roots, const std::string& root, const std::string& rel);

// An already resolved `path` when it is of a kind the page parses, else "not allowed".
Result<std::string> readablePath(const std::string& path);
