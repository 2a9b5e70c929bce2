#include "fs/paths.h"


namespace fs = std::filesystem;

fs::path toPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string fromPath(const fs::path& p) {
  auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string joinPath(const std::string& dir, const std::string& name) {
  return fromPath(toPath(dir) / toPath(name));
}

bool isDir(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(toPath(path), ec);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove(toPath(path), ec);
}
