#include "platform/socket_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "util/socket_table.h"

namespace platform {
namespace {
std::string tableEnd(const sockaddr_in& a, bool tcp6) {
  return socketTableEnd(reinterpret_cast<const uint8_t*>(&a.sin_addr.s_addr), ntohs(a.sin_port), tcp6);
}

std::string readText(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

std::string foreignPeer(socket_t sock) {
  sockaddr_in peer{}, self{};
  socklen_t pl = sizeof peer, sl = sizeof self;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &pl) != 0 ||
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&self), &sl) != 0 || peer.sin_family != AF_INET)
    return "an unknown program";
  // The peer's own socket: its local end is our remote one and the other way round.
  long uid = socketOwner(readText("/proc/net/tcp"), tableEnd(peer, false), tableEnd(self, false));
  if (uid < 0) uid = socketOwner(readText("/proc/net/tcp6"), tableEnd(peer, true), tableEnd(self, true));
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
