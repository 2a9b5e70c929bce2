// Shows a folder through the desktop's own opener, xdg-open.
#include <filesystem>

#include "fs/paths.h"
#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace platform {

void openFolder(const std::string& path) {
  // An absolute path, so that no folder name can read as an option.
  std::error_code ec;
  std::string dir = fromPath(std::filesystem::absolute(toPath(path), ec));
  if (ec) return;
  // Not waited for: the reply doesn't wait for the file manager.
  startDetached("xdg-open", {dir});
}

}  // namespace platform
