#include "platform/windows/registry.h"

#include <vector>

#include "platform/windows/system_error.h"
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

namespace {
std::string regSet(const std::string& key, const std::string& value, DWORD type, const BYTE* data, DWORD size) {
  HKEY k;
  LSTATUS st = RegCreateKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_WRITE, nullptr, &k, nullptr);
  if (st != ERROR_SUCCESS) return systemMessage(DWORD(st));
  st = RegSetValueExW(k, widen(value).c_str(), 0, type, data, size);
  RegCloseKey(k);
  return st == ERROR_SUCCESS ? "" : systemMessage(DWORD(st));
}
}  // namespace

std::string regSetString(const std::string& key, const std::string& value, const std::string& text) {
  std::wstring w = widen(text);
  return regSet(key, value, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()), DWORD((w.size() + 1) * sizeof(wchar_t)));
}

std::string regSetDword(const std::string& key, const std::string& value, unsigned long number) {
  DWORD n = number;
  return regSet(key, value, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
}

void regDeleteValue(const std::string& key, const std::string& value) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, widen(value).c_str());
  RegCloseKey(k);
}

void regDeleteKey(const std::string& key) { RegDeleteKeyW(HKEY_CURRENT_USER, widen(key).c_str()); }
