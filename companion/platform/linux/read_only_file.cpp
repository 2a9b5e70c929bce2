#include "fs/read_only_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "fs/os_error.h"
#include "fs/path_clean.h"
#include "platform/linux/stat_time.h"

#ifndef SYS_openat2
#define SYS_openat2 437
#endif

namespace {
// Non-blocking, so that a pipe under the file's name can't hold the request.
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

// Each component opened without following a link, for systems before openat2
// (Linux 5.6) or where it is blocked.
int openComponents(int rootFd, const std::string& rel) {
  int dir = ::dup(rootFd);
  size_t at = 0;
  while (dir >= 0) {
    size_t slash = rel.find('/', at);
    std::string name = rel.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    bool last = slash == std::string::npos;
    int next = ::openat(dir, name.c_str(), (last ? kFileFlags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW);
    int err = errno;
    ::close(dir);
    errno = err;
    if (last) return next;
    dir = next;
    at = slash + 1;
  }
  return -1;
}

int openBeneathFd(const std::string& root, const std::string& rel) {
  int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return -1;
  open_how how{};
  how.flags = kFileFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  int fd = int(::syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how));
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) fd = openComponents(rootFd, rel);
  int err = errno;
  ::close(rootFd);
  errno = err;
  return fd;
}
}  // namespace

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::adopt(intptr_t os, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  std::shared_ptr<ReadOnlyFile> f(new ReadOnlyFile);
  f->fd_ = int(os);
  struct stat st;
  if (::fstat(f->fd_, &st) != 0) return R::fail(lastOsError("stat", path));
  if (!S_ISREG(st.st_mode)) return R::fail(notRegular(path));
  f->stamp_.size = uint64_t(st.st_size);
  f->stamp_.mtimeMs = mtimeMillis(st);
  return {f, ""};
}

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), kFileFlags);
  if (fd < 0) return Result<std::shared_ptr<ReadOnlyFile>>::fail(lastOsError("open", path));
  return adopt(fd, path);
}

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::openBeneath(const std::string& root, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  std::string base = cleanFsPath(root), full = cleanFsPath(path);
  if (full == base || !within(base, full)) return R::fail(outside(path));
  std::string rel = full.substr(base.size() + (base.back() == '/' ? 0 : 1));
  int fd = openBeneathFd(base, rel);
  if (fd >= 0) return adopt(fd, path);
  // A link met on the way: one swapped in since the path was resolved.
  if (errno == ELOOP || errno == EXDEV) return R::fail(outside(path));
  return R::fail(lastOsError("open", path));
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t ReadOnlyFile::readAt(uint64_t offset, char* buf, size_t n) {
  for (;;) {
    ssize_t got = ::pread(fd_, buf, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}
