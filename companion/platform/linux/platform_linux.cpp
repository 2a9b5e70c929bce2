#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace platform {

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs a dialog program found on the PATH; false when there is none or it couldn't run.
bool runDialog(const std::string& prog, const std::vector<std::string>& args) {
  std::string path = findOnPath(prog);
  if (path.empty()) return false;
  auto pid = spawn(path, args);
  return pid.ok() && waitExit(pid.value) >= 0;
}
}  // namespace

Result<std::string> appDataBase() {
  std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty()) return {xdg, ""};
  std::string home = env("HOME");
  if (!home.empty()) return {home + "/.local/share", ""};
  return Result<std::string>::fail("$XDG_DATA_HOME and $HOME are not defined");
}

void msgBox(const std::string& title, const std::string& text, unsigned flags) {
  bool warning = (flags & 0x30) == 0x30;
  if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) {
    if (runDialog("zenity", {warning ? "--warning" : "--info", "--title=" + title, "--text=" + text, "--no-markup"}))
      return;
    if (runDialog("kdialog", {"--title", title, warning ? "--sorry" : "--msgbox", text})) return;
  }
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

const char* osName() { return "linux"; }

void exclusiveListenSocket(socket_t sock) {
  // SO_REUSEADDR lets a restart take the port while old connections linger in
  // TIME_WAIT; SO_REUSEPORT is left off so a second copy can never share it.
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string lastSocketError() {
  std::string s = errno ? std::strerror(errno) : "address already in use";
  if (!s.empty()) s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

bool tcpConnects(int port, int timeoutMs) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    ok = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  close(fd);
  return ok;
}

}  // namespace platform
