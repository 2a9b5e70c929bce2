// Shows a folder through the desktop's own opener, xdg-open.
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "fs/paths.h"
#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr auto kOpenerWait = std::chrono::seconds(2);

// The opener's exit status within the wait, -1 for a death by signal, or
// nothing when it still runs (then reaped in the background).
std::optional<int> exitWithin(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  reapLater(pid);
  return std::nullopt;
}
}  // namespace

std::string openFolder(const std::string& path) {
  // An absolute path, so that no folder name can read as an option.
  std::error_code ec;
  std::string dir = fromPath(std::filesystem::absolute(toPath(path), ec));
  if (ec) return "the file manager didn't start (" + ec.message() + ")";
  const std::string opener = "xdg-open";
  std::string prog = findOnPath(opener);
  if (prog.empty()) return "the file manager didn't start (" + opener + " is not installed)";
  auto pid = spawn(prog, {dir});
  if (!pid.ok()) return "the file manager didn't start (" + opener + ": " + pid.err + ")";
  // A file manager that keeps the opener waiting has opened.
  auto status = exitWithin(pid.value, kOpenerWait);
  if (!status || *status == 0) return "";
  if (*status < 0) return "the file manager didn't start (" + opener + " was stopped)";
  return "the file manager didn't start (" + opener + " exited " + std::to_string(*status) + ")";
}

}  // namespace platform
