#include "files/readable.h"

#include <regex>

#include "app/app.h"

Result<std::string> readablePath(App& app, const std::string& path) {
  if (!std::regex_search(path, app.patterns.readable)) return Result<std::string>::fail("not allowed");
  return {path, ""};
}
