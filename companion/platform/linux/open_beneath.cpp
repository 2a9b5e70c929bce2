#include "platform/linux/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "fs/path_clean.h"

#ifndef SYS_openat2
#define SYS_openat2 437
#endif

namespace {
// Each component opened without following a link, for systems before openat2
// (Linux 5.6) or where it is blocked.
int openComponents(int rootFd, const std::string& rel, int flags) {
  int dir = ::dup(rootFd);
  size_t at = 0;
  while (dir >= 0) {
    size_t slash = rel.find('/', at);
    std::string name = rel.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    bool last = slash == std::string::npos;
    int next = ::openat(dir, name.c_str(), (last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
    int err = errno;
    ::close(dir);
    errno = err;
    if (last) return next;
    dir = next;
    at = slash + 1;
  }
  return -1;
}

}  // namespace

int openBeneathFd(const std::string& root, const std::string& rel, int flags) {
  int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return -1;
  int fd;
  if (rel.empty()) {
    fd = ::openat(rootFd, ".", flags);
  } else {
    open_how how{};
    how.flags = uint64_t(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    fd = int(::syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fd = openComponents(rootFd, rel, flags);
  }
  int err = errno;
  ::close(rootFd);
  errno = err;
  return fd;
}

bool relativeBeneath(const std::string& root, const std::string& path, std::string& rel) {
  std::string base = cleanFsPath(root), full = cleanFsPath(path);
  if (full == base) {
    rel.clear();
    return true;
  }
  if (!within(base, full)) return false;
  rel = full.substr(base.size() + (base.back() == '/' ? 0 : 1));
  return true;
}
