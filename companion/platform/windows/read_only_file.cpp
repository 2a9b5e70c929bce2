#include "fs/read_only_file.h"

#include <windows.h>

#include <algorithm>

#include "fs/os_error.h"
#include "fs/paths.h"
#include "platform/windows/filetime.h"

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
