#include "platform/windows/system_error.h"

#include <windows.h>

#include "platform/windows/wide.h"

std::string systemMessage(unsigned long code) {
  wchar_t buf[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 512,
                           nullptr);
  std::string s = narrow(std::wstring(buf, n));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}
