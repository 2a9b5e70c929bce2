#pragma once
// Accepted connections on the loopback address: whose program is at the other
// end, and what it has sent so far, without taking it off the socket.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Empty when the connection's other end is a program of the account this
// process runs as; else who it is, for the log ("uid 65534", "pid 4242",
// "an unknown program"). Linux reads the owner of the peer's socket from
// /proc/net/tcp and tcp6; Windows the owning process of the peer's TCP entry
// and its token's user.
std::string foreignPeer(socket_t sock);

// Copies what waits on the socket into `buf`, leaving it there for the next
// read: the count; 0 when the peer has closed or the socket failed; -1 when
// nothing waits yet.
long peekSocket(socket_t sock, char* buf, size_t n);

// Waits at most `ms` for any of `socks` to have something to read (or to
// close); `ready[i]` tells which.
void waitReadable(const std::vector<socket_t>& socks, std::vector<bool>& ready, int ms);

}  // namespace platform
