#include "core/atomic_write.h"

#include "core/os_error.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "core/paths.h"

std::string writeAtomic(const std::string& path, std::string_view bytes) {
  std::string tmp = path + ".tmp";
  HANDLE h = CreateFileW(toPath(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastOsError("open", tmp);
  std::string err;
  for (size_t done = 0; done < bytes.size() && err.empty();) {
    DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30)), wrote = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr)) err = lastOsError("write", tmp);
    done += wrote;
  }
  if (err.empty() && !FlushFileBuffers(h)) err = lastOsError("sync", tmp);
  if (!CloseHandle(h) && err.empty()) err = lastOsError("close", tmp);
  if (!err.empty()) return err;
  if (!MoveFileExW(toPath(tmp).c_str(), toPath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return lastOsError("rename", tmp + " " + path);
  return "";
}

#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string writeAtomic(const std::string& path, std::string_view bytes) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return lastOsError("open", tmp);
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
#endif
