#include "platform/windows/process.h"

#include "platform/windows/wide.h"

namespace platform {

Hidden hidden() {
  Hidden h{};
  h.startup.cb = sizeof h.startup;
  h.startup.dwFlags = STARTF_USESHOWWINDOW;
  h.startup.wShowWindow = SW_HIDE;
  h.flags = CREATE_NO_WINDOW;
  return h;
}

std::wstring quoteArg(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      backslashes++;
      continue;
    }
    // Backslashes count as escapes only in front of a quote.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring commandLine(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = quoteArg(widen(program));
  for (const auto& a : args) line += L" " + quoteArg(widen(a));
  return line;
}

std::string systemMessage(DWORD code) {
  wchar_t buf[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 512,
                           nullptr);
  std::string s = narrow(std::wstring(buf, n));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s;
}

}  // namespace platform
