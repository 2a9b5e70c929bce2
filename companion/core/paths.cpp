#include "core/paths.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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

std::string underDir(const std::string& dir, const std::string& rel) {
  return fromPath((toPath(dir) / toPath(rel)).make_preferred());
}

Result<std::string> readFile(const std::string& path) {
  if (!isFile(path)) return Result<std::string>::fail("open " + path + ": not a file");
  std::ifstream in(toPath(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return Result<std::string>::fail("read " + path + ": failed");
  return {std::move(bytes), ""};
}

std::string writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return "open " + path + ": " + std::strerror(errno);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) return "write " + path + ": failed";
  return "";
}
