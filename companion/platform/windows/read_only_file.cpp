#include "fs/read_only_file.h"

#include <windows.h>

#include <algorithm>

#include "fs/os_error.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "platform/windows/wide.h"
#include "util/text.h"
#include "platform/windows/filetime.h"
#include "platform/windows/final_path.h"

namespace {
HANDLE openShared(const std::string& path) {
  return CreateFileW(toPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::adopt(intptr_t os, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  std::shared_ptr<ReadOnlyFile> f(new ReadOnlyFile);
  HANDLE h = reinterpret_cast<HANDLE>(os);
  f->handle_ = h;
  if (GetFileType(h) != FILE_TYPE_DISK) return R::fail(notRegular(path));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return R::fail(lastOsError("stat", path));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return R::fail(notRegular(path));
  f->stamp_ = infoStamp(info);
  return {f, ""};
}

Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::open(const std::string& path) {
  HANDLE h = openShared(path);
  if (h == INVALID_HANDLE_VALUE) return Result<std::shared_ptr<ReadOnlyFile>>::fail(lastOsError("open", path));
  return adopt(reinterpret_cast<intptr_t>(h), path);
}

// Windows has no open beneath a folder: the handle, once open, is asked where
// it really is, which no link swapped in later can change.
Result<std::shared_ptr<ReadOnlyFile>> ReadOnlyFile::openBeneath(const std::string& root, const std::string& path) {
  using R = Result<std::shared_ptr<ReadOnlyFile>>;
  HANDLE h = openShared(path);
  if (h == INVALID_HANDLE_VALUE) return R::fail(lastOsError("open", path));
  auto f = adopt(reinterpret_cast<intptr_t>(h), path);
  if (f.ok() && !handleWithin(h, root, false)) return R::fail(outside(path));
  return f;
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
