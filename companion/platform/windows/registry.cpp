#include "platform/windows/registry.h"

#include <vector>

#include "platform/windows/wide.h"

std::string regString(HKEY root, const std::string& key, const std::string& value, REGSAM extra) {
  HKEY k;
  if (RegOpenKeyExW(root, widen(key).c_str(), 0, KEY_READ | extra, &k) != ERROR_SUCCESS) return "";
  std::wstring name = widen(value);
  DWORD size = 0;
  if (RegQueryValueExW(k, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) {
    RegCloseKey(k);
    return "";
  }
  // One unit more than asked for, so that the text always ends in a zero.
  std::vector<wchar_t> buf(size / 2 + 1, L'\0');
  DWORD bytes = DWORD(buf.size() * sizeof(wchar_t));
  LSTATUS st = RegQueryValueExW(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()), &bytes);
  RegCloseKey(k);
  if (st != ERROR_SUCCESS) return "";
  buf.back() = L'\0';
  return narrow(buf.data());
}
