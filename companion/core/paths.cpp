#include "core/paths.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

std::FILE* openAppend(const std::string& path) {
#ifdef _WIN32
  return _wfopen(toPath(path).c_str(), L"ab");
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) ::close(fd);
  return f;
#endif
}

bool isDir(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(toPath(path), ec);
}
