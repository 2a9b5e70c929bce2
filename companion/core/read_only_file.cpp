#include "core/read_only_file.h"

#include "core/os_error.h"

namespace {
std::string notRegular(const std::string& path) { return "open " + path + ": not a regular file"; }
}  // namespace

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "core/paths.h"

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::open(const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  HANDLE h = CreateFileW(toPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return R::fail(lastOsError("open", path));
  std::shared_ptr<ReadOnlyFile> f(new ReadOnlyFile);
  f->handle_ = h;
  if (GetFileType(h) != FILE_TYPE_DISK) return R::fail(notRegular(path));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return R::fail(lastOsError("stat", path));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return R::fail(notRegular(path));
  f->stamp_.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  f->stamp_.mtimeMs =
      filetimeMillis((uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
  return {f, ""};
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_) CloseHandle(handle_);
}

int64_t ReadOnlyFile::readAt(uint64_t offset, char* buf, size_t n) {
  OVERLAPPED at{};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(handle_, buf, DWORD(std::min<size_t>(n, 1u << 30)), &got, &at))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  return got;
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  f->stamp_.mtimeMs = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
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
#endif

Result<std::string> readWholeFile(const std::string& path) {
  auto f = ReadOnlyFile::open(path);
  if (!f.ok()) return Result<std::string>::fail(f.err);
  std::string out;
  char buf[64 * 1024];
  for (;;) {
    int64_t got = f.value->readAt(out.size(), buf, sizeof buf);
    if (got < 0) return Result<std::string>::fail(lastOsError("read", path));
    if (got == 0) return {out, ""};
    out.append(buf, size_t(got));
  }
}
