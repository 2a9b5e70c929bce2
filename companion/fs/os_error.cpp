#include "fs/os_error.h"

std::string osError(const std::string& op, const std::string& path, std::error_code ec) {
  std::string why = ec.message();
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.' || why.back() == ' '))
    why.pop_back();
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z' && !(why.size() > 1 && why[1] >= 'A' && why[1] <= 'Z'))
    why[0] = char(why[0] - 'A' + 'a');
  return op + " " + path + ": " + why;
}
