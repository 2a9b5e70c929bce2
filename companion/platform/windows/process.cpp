#include "platform/windows/process.h"

#include "util/windows_quote.h"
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

std::wstring commandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = quoteWindowsArg(program);
  for (const auto& a : args) {
    line += ' ';
    line += quoteWindowsArg(a);
  }
  return widen(line);
}

}  // namespace platform
