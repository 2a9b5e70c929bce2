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

constexpr int kOk = 1, kYes = 6, kNo = 7;

// Runs a dialog program found on the PATH: its exit status, or -1 when there
// is none or it couldn't run.
int runDialog(const std::string& prog, const std::vector<std::string>& args) {
  std::string path = findOnPath(prog);
  if (path.empty()) return -1;
  auto pid = spawn(path, args);
  return pid.ok() ? waitExit(pid.value) : -1;
}

// A question on the terminal; No without one.
int askOnTerminal(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s [y/N] ", title.c_str(), text.c_str());
  if (!isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "\n");
    return kNo;
  }
  char line[64] = "";
  bool yes = std::fgets(line, sizeof line, stdin) && (line[0] == 'y' || line[0] == 'Y');
  return yes ? kYes : kNo;
}
}  // namespace

Result<std::string> appDataBase() {
  std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty()) return {xdg, ""};
  std::string home = env("HOME");
  if (!home.empty()) return {home + "/.local/share", ""};
  return Result<std::string>::fail("$XDG_DATA_HOME and $HOME are not defined");
}

int msgBox(const std::string& title, const std::string& text, unsigned flags) {
  bool warning = (flags & 0xF0) == 0x30;
  bool question = (flags & 0x0F) == 0x04;
  if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) {
    std::vector<std::string> zenity{"--title=" + title, "--text=" + text, "--no-markup"};
    zenity.insert(zenity.begin(), question ? "--question" : warning ? "--warning" : "--info");
    if (question && warning) zenity.push_back("--icon-name=dialog-warning");
    int st = runDialog("zenity", zenity);
    if (st < 0) {
      const char* kind = question ? (warning ? "--warningyesno" : "--yesno") : warning ? "--sorry" : "--msgbox";
      st = runDialog("kdialog", {"--title", title, kind, text});
    }
    // Both programs exit with 0 for OK and Yes.
    if (st >= 0) return question ? (st == 0 ? kYes : kNo) : kOk;
  }
  if (question) return askOnTerminal(title, text);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return kOk;
}

void tellUser(const std::string& text, bool error) {
  std::fputs(text.c_str(), error ? stderr : stdout);
  std::fflush(error ? stderr : stdout);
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
