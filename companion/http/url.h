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
