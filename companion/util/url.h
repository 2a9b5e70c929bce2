#pragma once
// Splits an absolute http(s) address into its parts.
#include <string>

#include "util/result.h"

struct UrlParts {
  bool https = false;
  std::string host;
  int port = 0;
  std::string target;  // path and query, at least "/"
};

Result<UrlParts> splitUrl(const std::string& url);

// Where a redirect from `from` with the Location `location` leads: an absolute
// address, one without scheme ("//host/..."), or a path on the same host. A
// redirect from https to http is refused: it would hand the exchange to
// anyone on the way.
Result<std::string> redirectTarget(const std::string& from, const std::string& location);
