#include "fs/atomic_write.h"

#include <windows.h>

#include <algorithm>

#include "fs/os_error.h"
#include "fs/paths.h"

std::string writeAtomic(const std::string& path, std::string_view bytes, bool) {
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
