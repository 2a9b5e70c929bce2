#include "platform/socket_peer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "util/socket_table.h"

namespace platform {
namespace {
// The user SID of a process's token, as bytes; empty when it can't be had.
std::string tokenUser(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return "";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buf(size, '\0');
  std::string sid;
  if (size && GetTokenInformation(token, TokenUser, buf.data(), size, &size)) {
    PSID s = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    if (IsValidSid(s)) sid.assign(static_cast<const char*>(s), GetLengthSid(s));
  }
  CloseHandle(token);
  return sid;
}

// The process owning the TCP entry whose local end is `local` and remote end
// `remote`; 0 when the table lists none.
DWORD ownerOf(const sockaddr_in& local, const sockaddr_in& remote) {
  DWORD size = 0;
  std::unique_ptr<char[]> buf;
  DWORD rc = ERROR_INSUFFICIENT_BUFFER;
  for (int tries = 0; rc == ERROR_INSUFFICIENT_BUFFER && tries < 4; tries++) {
    buf.reset(new char[size ? size : 1]);
    rc = GetExtendedTcpTable(size ? buf.get() : nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
  }
  if (rc != NO_ERROR) return 0;
  auto* table = reinterpret_cast<MIB_TCPTABLE_OWNER_PID*>(buf.get());
  for (DWORD i = 0; i < table->dwNumEntries; i++) {
    const MIB_TCPROW_OWNER_PID& row = table->table[i];
    if (row.dwLocalAddr == local.sin_addr.s_addr && u_short(row.dwLocalPort) == local.sin_port &&
        row.dwRemoteAddr == remote.sin_addr.s_addr && u_short(row.dwRemotePort) == remote.sin_port)
      return row.dwOwningPid;
  }
  return 0;
}
bool underWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

std::string readText(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Under Wine a peer may be a Linux program that the Windows tables can't
// name: Linux's own tables, through the drive Wine maps to "/", tell whether
// it runs as the same Linux user as this process.
bool sameLinuxUser(const sockaddr_in& peer, const sockaddr_in& self) {
  auto end = [](const sockaddr_in& a, bool tcp6) {
    return socketTableEnd(reinterpret_cast<const uint8_t*>(&a.sin_addr.s_addr), ntohs(a.sin_port), tcp6);
  };
  long uid = socketOwner(readText("Z:\\proc\\net\\tcp"), end(peer, false), end(self, false));
  if (uid < 0) uid = socketOwner(readText("Z:\\proc\\net\\tcp6"), end(peer, true), end(self, true));
  long ours = statusUid(readText("Z:\\proc\\self\\status"));
  return uid >= 0 && uid == ours;
}

// The Windows answer: empty for a process of this user's, else who it is.
std::string windowsPeer(const sockaddr_in& peer, const sockaddr_in& self) {
  // The peer's own entry: its local end is our remote one and the other way round.
  DWORD pid = ownerOf(peer, self);
  if (pid == 0) return "an unknown program";
  if (pid == GetCurrentProcessId()) return "";
  std::string who = "pid " + std::to_string(pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return who;  // another account's process is out of reach
  std::string theirs = tokenUser(process);
  CloseHandle(process);
  std::string ours = tokenUser(GetCurrentProcess());
  return !ours.empty() && theirs == ours ? "" : who;
}
}  // namespace

std::string foreignPeer(socket_t sock) {
  sockaddr_in peer{}, self{};
  int pl = sizeof peer, sl = sizeof self;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &pl) != 0 ||
      getsockname(sock, reinterpret_cast<sockaddr*>(&self), &sl) != 0 || peer.sin_family != AF_INET)
    return "an unknown program";
  std::string who = windowsPeer(peer, self);
  if (!who.empty() && underWine() && sameLinuxUser(peer, self)) return "";
  return who;
}

long peekSocket(socket_t sock, char* buf, size_t n) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(sock, &set);
  timeval none{0, 0};
  int r = select(0, &set, nullptr, nullptr, &none);
  if (r < 0) return 0;
  if (r == 0) return -1;
  int got = recv(sock, buf, int(n), MSG_PEEK);
  return got > 0 ? long(got) : 0;
}

void waitReadable(const std::vector<socket_t>& socks, std::vector<bool>& ready, int ms) {
  std::vector<WSAPOLLFD> fds(socks.size());
  for (size_t i = 0; i < socks.size(); i++) fds[i] = {socks[i], POLLRDNORM, 0};
  ready.assign(socks.size(), false);
  if (fds.empty()) {
    Sleep(DWORD(ms));
    return;
  }
  if (WSAPoll(fds.data(), ULONG(fds.size()), ms) <= 0) return;
  for (size_t i = 0; i < socks.size(); i++) ready[i] = fds[i].revents != 0;
}

}  // namespace platform
