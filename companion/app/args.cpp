#include "app/args.h"

#include "util/text.h"

bool Args::hasArg(const std::string& flag) const {
  for (const auto& a : list)
    if (equalFold(a, flag)) return true;
  return false;
}

std::string Args::argValue(const std::string& prefix) const {
  for (const auto& a : list)
    if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  return "";
}
