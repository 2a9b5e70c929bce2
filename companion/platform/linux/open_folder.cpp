// Shows a folder through the desktop's own opener, xdg-open.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "core/paths.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

void openFolder(const std::string& path) {
  // An absolute path, so that no folder name can read as an option.
  std::error_code ec;
  std::string dir = fromPath(std::filesystem::absolute(toPath(path), ec));
  if (ec) return;
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), dir.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  // Reaped in the background: the reply doesn't wait for the file manager.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace platform
