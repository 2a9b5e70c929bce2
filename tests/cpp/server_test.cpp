// The server's connections as the operating system sees them.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "app/idle.h"
#include "http/server.h"

namespace {
// The server's end of the connection whose client end is bound to `clientPort`.
int acceptedSocket(int serverPort, int clientPort) {
  DIR* d = opendir("/proc/self/fd");
  int found = -1;
  while (dirent* e = readdir(d)) {
    int fd = std::atoi(e->d_name);
    sockaddr_in local{}, peer{};
    socklen_t n = sizeof local, m = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 || local.sin_family != AF_INET) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0) continue;
    if (ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == clientPort) found = fd;
  }
  closedir(d);
  return found;
}
// Two endpoints of the companion's table: a small reply, and one that takes a body.
Router testRoutes() {
  return Router({
      {"GET", "/api/ping", {}, [](const Req&, Res& res) { writeText(res, "ok"); }},
      {"POST", "/api/stat", {1u << 20, "bad request"}, [](const Req&, Res& res) { writeText(res, "ok"); }},
  });
}
}  // namespace

// Small replies must not wait for the client's delayed ACK (about 40 ms each
// on a kept-alive connection), so accepted sockets have Nagle's rule off.
TEST(Server, AcceptedConnectionsSendWithoutDelay) {
  Activity activity;
  Log log;
  Server server(testRoutes(), activity, log, 0);
  std::string err;
  ASSERT_TRUE(server.listen(err)) << err;
  server.serveInBackground();

  httplib::Client cli("127.0.0.1", server.port());
  cli.set_keep_alive(true);
  int clientPort = 0;
  cli.set_socket_options([&](socket_t s) {
    // Bound here so that the test knows its own end of the connection.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    clientPort = ntohs(a.sin_port);
  });
  auto r = cli.Get("/api/ping", httplib::Headers{{"Host", "127.0.0.1:47819"}, {"X-CK", "1"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "ok");

  int fd = acceptedSocket(server.port(), clientPort);
  ASSERT_GE(fd, 0);
  int on = 0;
  socklen_t len = sizeof on;
  ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
  EXPECT_EQ(on, 1);
  cli.stop();
  EXPECT_TRUE(server.stop(std::chrono::seconds(3)));
}

// A request still running (here a body still arriving) keeps the companion
// alive however long it takes; the idle time counts from its end.
TEST(Server, ARequestInProgressIsNotIdle) {
  using namespace std::chrono_literals;
  Activity activity;
  Log log;
  Server server(testRoutes(), activity, log, 0);
  std::string err;
  ASSERT_TRUE(server.listen(err)) << err;
  server.serveInBackground();

  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(server.port()));
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::string head = "POST /api/stat HTTP/1.1\r\nHost: 127.0.0.1:47819\r\nX-CK: 1\r\nContent-Length: 100\r\n\r\n{";
  ASSERT_EQ(send(s, head.data(), head.size(), 0), ssize_t(head.size()));
  for (int i = 0; i < 200 && !activity.read(Clock::now()).windowSeen; i++) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(activity.read(Clock::now()).windowSeen);

  EXPECT_EQ(idleVerdict(activity.read(Clock::now() + 120s).idle, true), "");
  close(s);  // the body never comes: the request ends with the connection
  Clock::time_point ended;
  for (int i = 0; i < 200; i++, std::this_thread::sleep_for(10ms)) {
    ended = Clock::now();
    if (activity.read(ended).idle > 0s) break;
  }
  EXPECT_EQ(idleVerdict(activity.read(ended + 59s).idle, true), "");
  EXPECT_EQ(idleVerdict(activity.read(ended + 61s).idle, true), "no window open");
  EXPECT_TRUE(server.stop(3s));
}
