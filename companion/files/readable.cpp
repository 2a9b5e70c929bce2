#include "files/readable.h"

#include <regex>

#include "app/app.h"
#include "files/resolve.h"

Result<std::string> readablePath(App& app, const std::string& path) {
  if (!std::regex_search(path, app.patterns.readable)) return Result<std::string>::fail("not allowed");
  return {path, ""};
}

Result<std::string> readablePath(App& app, const std::string& root, const std::string& rel) {
  auto path = resolve(app, root, rel);
  if (!path.ok()) return Result<std::string>::fail("not allowed");
  return readablePath(app, path.value);
}
