#include "platform/socket_peer.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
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

// The owner of the TCP socket with these ends, asked of the kernel by
// netlink's socket diagnostics, which look the one socket up (reading the
// tables costs the whole table on every connection); -1 when it can't say.
long ownerByDiag(const sockaddr_in& local, const sockaddr_in& remote) {
  int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (nl < 0) return -1;
  timeval limit{1, 0};
  ::setsockopt(nl, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } ask{};
  ask.head.nlmsg_len = sizeof ask;
  ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.head.nlmsg_flags = NLM_F_REQUEST;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  ask.req.idiag_states = ~0u;
  ask.req.id.idiag_sport = local.sin_port;
  ask.req.id.idiag_dport = remote.sin_port;
  ask.req.id.idiag_src[0] = local.sin_addr.s_addr;
  ask.req.id.idiag_dst[0] = remote.sin_addr.s_addr;
  ask.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  long uid = -1;
  alignas(nlmsghdr) char buf[4096];
  if (::sendto(nl, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) == sizeof ask) {
    ssize_t n = ::recv(nl, buf, sizeof buf, 0);
    auto* head = reinterpret_cast<nlmsghdr*>(buf);
    if (n > 0 && NLMSG_OK(head, size_t(n)) && head->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        head->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
      uid = long(static_cast<inet_diag_msg*>(NLMSG_DATA(head))->idiag_uid);
  }
  ::close(nl);
  return uid;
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
  // The peer's own socket: its local end is our remote one and the other way
  // round. The tables, where the kernel's diagnostics aren't to be had, and
  // tcp6 for a peer that reached the IPv4 address from an IPv6 socket.
  long uid = ownerByDiag(peer, self);
  if (uid < 0) uid = socketOwner(readText("/proc/net/tcp"), tableEnd(peer, false), tableEnd(self, false));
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
