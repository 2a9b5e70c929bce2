#pragma once
// The files the page may read: under a root and of a kind the page parses.
#include <string>

#include "util/result.h"

struct App;

// An already resolved `path` when it is of a kind the page parses, else "not allowed".
Result<std::string> readablePath(App& app, const std::string& path);
