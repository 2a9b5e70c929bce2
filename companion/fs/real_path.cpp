#include "fs/real_path.h"

#include <filesystem>

#include "fs/path_clean.h"
#include "fs/paths.h"

std::string realPath(const std::string& path) {
  std::error_code ec;
  auto real = std::filesystem::canonical(toPath(path), ec);
  return ec ? "" : fromPath(real);
}

bool insideRoot(const std::string& realRoot, const std::string& path) {
  std::string real = realPath(path);
  return !real.empty() && within(realRoot, real, kNativeStyle);
}
