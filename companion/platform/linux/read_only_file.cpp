#include "fs/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/os_error.h"
#include "platform/linux/open_beneath.h"
#include "platform/linux/stat_time.h"

namespace {
// Non-blocking, so that a pipe under the file's name can't hold the request.
constexpr int kFileFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::adopt(intptr_t os, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  std::shared_ptr<ReadOnlyFile> f(new ReadOnlyFile);
  f->fd_ = int(os);
  struct stat st;
  if (::fstat(f->fd_, &st) != 0) return R::fail(lastOsError("stat", path));
  if (!S_ISREG(st.st_mode)) return R::fail(notRegular(path));
  f->stamp_ = statStamp(st);
  return {f, ""};
}

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), kFileFlags);
  if (fd < 0) return Result<std::shared_ptr<ReadOnlyFile>>::fail(lastOsError("open", path));
  return adopt(fd, path);
}

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::openBeneath(const std::string& root, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  std::string rel;
  if (!relativeBeneath(root, path, rel) || rel.empty()) return R::fail(outside(path));
  int fd = openBeneathFd(root, rel, kFileFlags);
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
