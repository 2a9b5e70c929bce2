#include "util/socket_table.h"

#include <sstream>

#include "util/text.h"

std::string socketTableEnd(const uint8_t a[4], uint16_t port, bool tcp6) {
  // The word is printed as the host reads it: on the little-endian machines
  // the game runs on, the address's bytes come out in reverse.
  unsigned word = unsigned(a[0]) | unsigned(a[1]) << 8 | unsigned(a[2]) << 16 | unsigned(a[3]) << 24;
  if (tcp6) return format("0000000000000000FFFF0000%08X:%04X", word, unsigned(port));
  return format("%08X:%04X", word, unsigned(port));
}

long socketOwner(std::string_view table, const std::string& local, const std::string& remote) {
  std::istringstream in{std::string(table)};
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string slot, loc, rem, st, queues, timer, retransmits;
    long uid = -1;
    if (!(f >> slot >> loc >> rem >> st >> queues >> timer >> retransmits >> uid)) continue;
    if (loc == local && rem == remote) return uid;
  }
  return -1;
}

long statusUid(std::string_view status) {
  std::istringstream in{std::string(status)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream f(line.substr(4));
    long real = -1, effective = -1;
    f >> real >> effective;
    return effective;
  }
  return -1;
}
