#include "core/readable.h"

#include <regex>

#include "core/app.h"
#include "core/resolve.h"

Result<std::string> readablePath(App& app, const std::string& root, const std::string& rel) {
  auto path = resolve(app, root, rel);
  if (!path.ok() || !std::regex_search(path.value, app.patterns.readable)) return Result<std::string>::fail("not allowed");
  return path;
}
