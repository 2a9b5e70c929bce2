#pragma once
// UTF-8 texts to and from filesystem paths, and small file helpers.
#include <cstdio>
#include <filesystem>
#include <string>

std::filesystem::path toPath(const std::string& utf8);
std::string fromPath(const std::filesystem::path& p);
// Joins with the platform's separator.
std::string joinPath(const std::string& dir, const std::string& name);
// Opens for appending, creating with mode 0644; nullptr on failure. In
// platform/<system>/open_append.cpp.
std::FILE* openAppend(const std::string& path);
bool isDir(const std::string& path);
bool isFile(const std::string& path);
// Removes a file if it is there; a failure is let go (the file stays as it was).
void removeQuietly(const std::string& path);
