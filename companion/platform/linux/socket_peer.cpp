#include "platform/socket_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace platform {
namespace {
// An IPv4 address and port as /proc/net/tcp writes them: the address's four
// bytes as one native-order word, the port in host order.
std::string procAddress(const sockaddr_in& a) {
  char out[16];
  std::snprintf(out, sizeof out, "%08X:%04X", unsigned(a.sin_addr.s_addr), unsigned(ntohs(a.sin_port)));
  return out;
}

// The same address as tcp6 lists an IPv4-mapped one (::ffff:a.b.c.d).
std::string procAddress6(const sockaddr_in& a) {
  char out[48];
  std::snprintf(out, sizeof out, "0000000000000000%08X%08X:%04X", unsigned(htonl(0x0000ffff)),
                unsigned(a.sin_addr.s_addr), unsigned(ntohs(a.sin_port)));
  return out;
}

// The uid owning the socket whose local end is `local` and remote end
// `remote`, or -1 when the table lists none.
long ownerIn(const char* table, const std::string& local, const std::string& remote) {
  std::ifstream in(table);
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
}  // namespace

std::string foreignPeer(socket_t sock) {
  sockaddr_in peer{}, self{};
  socklen_t pl = sizeof peer, sl = sizeof self;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &pl) != 0 ||
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&self), &sl) != 0 || peer.sin_family != AF_INET)
    return "an unknown program";
  // The peer's own socket: its local end is our remote one and the other way round.
  long uid = ownerIn("/proc/net/tcp", procAddress(peer), procAddress(self));
  if (uid < 0) uid = ownerIn("/proc/net/tcp6", procAddress6(peer), procAddress6(self));
  if (uid < 0) return "an unknown program";
  if (uid_t(uid) == ::geteuid()) return "";
  return "uid " + std::to_string(uid);
}

long peekSocket(socket_t sock, char* buf, size_t n) {
  for (;;) {
    ssize_t got = ::recv(sock, buf, n, MSG_PEEK | MSG_DONTWAIT);
    if (got >= 0) return long(got);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
  }
}

void waitReadable(const std::vector<socket_t>& socks, std::vector<bool>& ready, int ms) {
  std::vector<pollfd> fds(socks.size());
  for (size_t i = 0; i < socks.size(); i++) fds[i] = {socks[i], POLLIN, 0};
  ready.assign(socks.size(), false);
  if (::poll(fds.data(), fds.size(), ms) <= 0) return;
  for (size_t i = 0; i < socks.size(); i++) ready[i] = fds[i].revents != 0;
}

}  // namespace platform
