#include "fs/dir_beneath.h"

#include <windows.h>

#include <memory>

#include "fs/os_error.h"
#include "fs/paths.h"
#include "platform/windows/filetime.h"
#include "platform/windows/final_path.h"
#include "platform/windows/wide.h"

namespace {
std::string outside(const std::string& path) { return "open " + path + ": leads out of its folder"; }

uint64_t filetime(LARGE_INTEGER t) { return uint64_t(t.QuadPart); }

// Windows has no open beneath a folder: the handle, once open, is asked where
// it really is, which no link swapped in later can change.
Result<HANDLE> openIn(const std::string& root, const std::string& path, DWORD access) {
  HANDLE h = CreateFileW(toPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Result<HANDLE>::fail(lastOsError("open", path));
  if (!handleWithin(h, root, true)) {
    CloseHandle(h);
    return Result<HANDLE>::fail(outside(path));
  }
  return {h, ""};
}
}  // namespace

Result<std::vector<DirEntry>> listBeneath(const std::string& root, const std::string& dir) {
  using R = Result<std::vector<DirEntry>>;
  auto h = openIn(root, dir, FILE_LIST_DIRECTORY);
  if (!h.ok()) return R::fail(h.err);
  std::vector<DirEntry> out;
  std::unique_ptr<char[]> buf(new char[64 * 1024]);
  std::string err;
  // The opened folder itself is listed, not whatever its name leads to now.
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(h.value, kind, buf.get(), 64 * 1024)) {
      if (GetLastError() != ERROR_NO_MORE_FILES) err = lastOsError("readdir", dir);
      break;
    }
    for (auto* e = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(buf.get());;
         e = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<char*>(e) + e->NextEntryOffset)) {
      std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        DirEntry entry;
        entry.name = narrow(name);
        entry.link = e->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        entry.stamp.dir = e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        entry.stamp.size = entry.stamp.dir ? 0 : uint64_t(e->EndOfFile.QuadPart);
        entry.stamp.mtimeMs = filetimeMillis(filetime(e->LastWriteTime));
        out.push_back(std::move(entry));
      }
      if (e->NextEntryOffset == 0) break;
    }
  }
  CloseHandle(h.value);
  if (!err.empty()) return R::fail(err);
  return {out, ""};
}

Result<FileStamp> stampBeneath(const std::string& root, const std::string& path) {
  auto h = openIn(root, path, FILE_READ_ATTRIBUTES);
  if (!h.ok()) return Result<FileStamp>::fail(h.err);
  BY_HANDLE_FILE_INFORMATION info;
  bool got = GetFileInformationByHandle(h.value, &info);
  std::string err = got ? "" : lastOsError("stat", path);
  CloseHandle(h.value);
  if (!got) return Result<FileStamp>::fail(err);
  return {infoStamp(info), ""};
}
