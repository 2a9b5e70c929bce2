#pragma once
// UTF-8 texts to and from filesystem paths, and small file helpers.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

std::filesystem::path toPath(const std::string& utf8);
std::string fromPath(const std::filesystem::path& p);
// Joins with the platform's separator.
std::string joinPath(const std::string& dir, const std::string& name);
// Opens for appending, creating with mode 0644; nullptr on failure. In
// platform/<system>/open_append.cpp.
std::FILE* openAppend(const std::string& path);
bool isDir(const std::string& path);
bool isFile(const std::string& path);
// `rel` (a "/" path) under `dir`, with the platform's separators.
std::string underDir(const std::string& dir, const std::string& rel);
// The whole content of a regular file.
Result<std::string> readFile(const std::string& path);
// Creates or truncates `path` (mode 0644) and writes `bytes`; an error text or "".
std::string writeFile(const std::string& path, std::string_view bytes);
