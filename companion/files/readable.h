#pragma once
// The files the page may read: under a root and of a kind the page parses.
#include <string>

#include "util/result.h"

// An already resolved `path` when it is of a kind the page parses, else "not allowed".
Result<std::string> readablePath(const std::string& path);
