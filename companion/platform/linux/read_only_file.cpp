#include "fs/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/os_error.h"
#include "platform/linux/stat_time.h"

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::open(const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  // Non-blocking, so that a pipe under the file's name can't hold the request.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return R::fail(lastOsError("open", path));
  std::shared_ptr<ReadOnlyFile> f(new ReadOnlyFile);
  f->fd_ = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) return R::fail(lastOsError("stat", path));
  if (!S_ISREG(st.st_mode)) return R::fail(notRegular(path));
  f->stamp_.size = uint64_t(st.st_size);
  f->stamp_.mtimeMs = mtimeMillis(st);
  return {f, ""};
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
