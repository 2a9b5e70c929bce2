#include "fs/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fs/os_error.h"

std::string writeAtomic(const std::string& path, std::string_view bytes, bool privateFile) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, privateFile ? 0600 : 0644);
  if (fd < 0) return lastOsError("open", tmp);
  // A leftover .tmp keeps its mode when opened again.
  if (privateFile && ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return lastOsError("chmod", tmp);
  }
  std::string err;
  for (size_t done = 0; done < bytes.size() && err.empty();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = lastOsError("write", tmp);
    else done += size_t(n);
  }
  if (err.empty() && ::fsync(fd) != 0) err = lastOsError("sync", tmp);
  if (::close(fd) != 0 && err.empty()) err = lastOsError("close", tmp);
  if (!err.empty()) return err;
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return lastOsError("rename", tmp + " " + path);
  return "";
}
