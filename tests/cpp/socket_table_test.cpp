// Reading Linux's socket tables: the owner of the peer's socket, as the
// server asks for each connection (and the Windows build does under Wine).
#include <gtest/gtest.h>

#include "util/socket_table.h"

namespace {
// As /proc/net/tcp lists a loopback connection: the server's side (uid 0) and
// the client's (uid 65534), then a listening socket.
const char* kTable =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:BACB 0100007F:A2F4 01 00000000:00000000 00:00000000 00000000     0        0 1001 1 0\n"
    "   1: 0100007F:A2F4 0100007F:BACB 01 00000000:00000000 00:00000000 00000000 65534        0 1002 1 0\n"
    "   2: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1003 1 0\n";
const uint8_t kLoopback[4] = {127, 0, 0, 1};
}  // namespace

TEST(SocketTable, FindsTheOwnerOfTheSocketWithBothEnds) {
  std::string server = socketTableEnd(kLoopback, 47819, false), client = socketTableEnd(kLoopback, 41716, false);
  EXPECT_EQ(server, "0100007F:BACB");
  EXPECT_EQ(socketOwner(kTable, client, server), 65534);
  EXPECT_EQ(socketOwner(kTable, server, client), 0);
  // Only both ends together name a socket.
  EXPECT_EQ(socketOwner(kTable, client, socketTableEnd(kLoopback, 8080, false)), -1);
  EXPECT_EQ(socketOwner("", client, server), -1);
  EXPECT_EQ(socketTableEnd(kLoopback, 47819, true), "0000000000000000FFFF00000100007F:BACB");
}

TEST(SocketTable, EffectiveUidOfAStatus) {
  EXPECT_EQ(statusUid("Name:\tcairnkeeper\nUid:\t1000\t1001\t1001\t1001\nGid:\t100\n"), 1001);
  EXPECT_EQ(statusUid("Name:\tx\n"), -1);
}
