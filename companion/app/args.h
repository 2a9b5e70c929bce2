#pragma once
#include <string>
#include <vector>

// The command line after the program path.
struct Args {
  std::vector<std::string> list;
  // True when an argument equals the flag, without regard to case.
  bool hasArg(const std::string& flag) const;
  // The rest of the first argument that begins with the prefix (with case), or "".
  std::string argValue(const std::string& prefix) const;
};
