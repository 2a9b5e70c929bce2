#include "fs/dir_beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fs/os_error.h"
#include "platform/linux/open_beneath.h"
#include "platform/linux/stat_time.h"

namespace {
std::string outside(const std::string& path) { return "open " + path + ": leads out of its folder"; }

// Opens `path` beneath `root` with `flags`: the descriptor, or the error's text.
Result<int> openIn(const std::string& root, const std::string& path, int flags) {
  std::string rel;
  if (!relativeBeneath(root, path, rel)) return Result<int>::fail(outside(path));
  int fd = openBeneathFd(root, rel, flags);
  if (fd >= 0) return {fd, ""};
  if (errno == ELOOP || errno == EXDEV) return Result<int>::fail(outside(path));
  return Result<int>::fail(lastOsError("open", path));
}
}  // namespace

Result<std::vector<DirEntry>> listBeneath(const std::string& root, const std::string& dir) {
  using R = Result<std::vector<DirEntry>>;
  auto fd = openIn(root, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!fd.ok()) return R::fail(fd.err);
  DIR* d = ::fdopendir(fd.value);
  if (!d) {
    std::string err = lastOsError("open", dir);
    ::close(fd.value);
    return R::fail(err);
  }
  std::vector<DirEntry> out;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    DirEntry entry;
    entry.name = e->d_name;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.link = S_ISLNK(st.st_mode);
      entry.stamp = statStamp(st);
    }
    out.push_back(std::move(entry));
    errno = 0;
  }
  std::string err = errno ? lastOsError("readdir", dir) : "";
  ::closedir(d);
  if (!err.empty()) return R::fail(err);
  return {out, ""};
}

Result<FileStamp> stampBeneath(const std::string& root, const std::string& path) {
  auto fd = openIn(root, path, O_PATH | O_CLOEXEC);
  if (!fd.ok()) return Result<FileStamp>::fail(fd.err);
  struct stat st;
  int rc = ::fstat(fd.value, &st);
  std::string err = rc ? lastOsError("stat", path) : "";
  ::close(fd.value);
  if (rc) return Result<FileStamp>::fail(err);
  return {statStamp(st), ""};
}
