#include "platform/windows/final_path.h"

#include "fs/path_clean.h"
#include "platform/windows/wide.h"
#include "util/text.h"

std::string finalPath(HANDLE h) {
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= buf.size()) {
    buf.resize(n);
    n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.rfind(L"\\\\?\\", 0) == 0) buf = buf.substr(4);
  return narrow(buf);
}

bool handleWithin(HANDLE h, const std::string& root, bool rootItself) {
  std::string base = lowerAscii(cleanFsPath(root)), real = finalPath(h);
  if (real.empty()) return false;
  real = lowerAscii(cleanFsPath(real));
  return real == base ? rootItself : within(base, real);
}
