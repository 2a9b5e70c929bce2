// The platform HTTP client against a local server, and address splitting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "util/url.h"
#include "platform/platform.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

TEST(SplitUrl, Table) {
  auto u = splitUrl("https://www.example.com/map/data.js?v=1");
  ASSERT_TRUE(u.ok());
  EXPECT_TRUE(u.value.https);
  EXPECT_EQ(u.value.host, "www.example.com");
  EXPECT_EQ(u.value.port, 443);
  EXPECT_EQ(u.value.target, "/map/data.js?v=1");
  u = splitUrl("http://127.0.0.1:8080");
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u.value.port, 8080);
  EXPECT_EQ(u.value.target, "/");
  for (const char* bad : {"ftp://x/", "http://:80/", "http://h:99999/", "http://h:8x/", "example.com"})
    EXPECT_FALSE(splitUrl(bad).ok()) << bad;
}

TEST(RedirectTarget, Table) {
  struct Case {
    const char *from, *location, *to;  // to: nullptr when refused
  } cases[] = {
      {"http://a:8/x/y?q=1", "/z", "http://a:8/z"},
      {"http://a:8/x/y?q=1", "z?w", "http://a:8/x/z?w"},
      {"https://a/x", "//b/c", "https://b/c"},
      {"http://a/x", "https://b/c", "https://b/c"},
      {"https://a/x", "https://b:9/c", "https://b:9/c"},
      {"https://a/x", "http://a/x", nullptr},
      {"https://a/x", "HTTP://a/x", nullptr},
      {"https://a/x", "ftp://a/x", nullptr},
  };
  for (const auto& c : cases) {
    auto r = redirectTarget(c.from, c.location);
    EXPECT_EQ(r.ok(), c.to != nullptr) << c.from << " -> " << c.location << ": " << r.err;
    if (c.to && r.ok()) {
      EXPECT_EQ(r.value, c.to) << c.from << " -> " << c.location;
    }
  }
}

class HttpGet : public ::testing::Test {
 protected:
  void SetUp() override {
    srv.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hi " + req.get_header_value("User-Agent") + " " + req.get_header_value("Referer"), "text/plain");
    });
    srv.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    srv.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        sink.write("x", 1);
        return true;
      });
    });
    port = srv.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { srv.listen_after_bind(); });
  }
  void TearDown() override {
    srv.stop();
    thread.join();
  }
  std::string url(const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
  httplib::Server srv;
  int port = 0;
  std::thread thread;
};

TEST_F(HttpGet, SendsHeadersAndReturnsStatusAndBody) {
  auto r = platform::httpGet(url("/hello"), {{"User-Agent", "ck/1"}, {"Referer", "https://r/"}}, 5s);
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.value.status, 200);
  EXPECT_EQ(r.value.body, "hi ck/1 https://r/");
  r = platform::httpGet(url("/missing"), {}, 5s);
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.value.status, 404);
}

TEST_F(HttpGet, EndsAtTheTotalTimeLimit) {
  auto start = std::chrono::steady_clock::now();
  auto r = platform::httpGet(url("/slow"), {}, 500ms);
  EXPECT_FALSE(r.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A raw TCP server on a free loopback port whose connections do whatever
// `serve` does with them, for replies that stall at one stage or another.
class RawServer {
 public:
  explicit RawServer(std::function<void(int, const std::atomic<bool>&)> serve, int backlog = 16, bool accept = true) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, backlog);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    if (!accept) return;
    thread_ = std::thread([this, serve] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        clients_.push_back(c);
        std::thread([this, c, serve] { serve(c, done_); }).detach();
      }
    });
  }
  ~RawServer() {
    done_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
    // Let the serving threads see the flag before their sockets go.
    std::this_thread::sleep_for(200ms);
    for (int c : clients_) close(c);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
  int port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  std::atomic<bool> done_{false};
  std::vector<int> clients_;
  std::thread thread_;
};

void drip(int c, const std::atomic<bool>& done, const std::string& head, const char* each) {
  send(c, head.data(), head.size(), MSG_NOSIGNAL);
  while (!done && send(c, each, std::strlen(each), MSG_NOSIGNAL) > 0) std::this_thread::sleep_for(50ms);
}

// Each stage of an exchange that stalls (the connection accepted but silent,
// headers a byte at a time, the body a byte at a time, a connect that the
// server never takes) ends at the request's whole limit, not per wait.
TEST(HttpGetStalls, EveryStageEndsAtTheTotalLimit) {
  struct Stage {
    const char* name;
    std::function<void(int, const std::atomic<bool>&)> serve;
  } stages[] = {
      {"silent", [](int, const std::atomic<bool>& done) { while (!done) std::this_thread::sleep_for(50ms); }},
      {"slow headers", [](int c, const std::atomic<bool>& done) { drip(c, done, "HTTP/1.1 200 OK\r\nX-Slow: ", "a"); }},
      {"slow body", [](int c, const std::atomic<bool>& done) {
         drip(c, done, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "b");
       }},
  };
  for (auto& st : stages) {
    RawServer srv(st.serve);
    auto start = std::chrono::steady_clock::now();
    auto r = platform::httpGet(srv.url(), {}, 800ms);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok()) << st.name;
    EXPECT_LT(took, 3s) << st.name;
  }

  // A server that never accepts: its backlog is filled first, so the connect hangs.
  RawServer full(nullptr, 0, false);
  std::vector<int> fillers;
  for (int i = 0; i < 8; i++) {
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(full.port()));
    connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  auto start = std::chrono::steady_clock::now();
  auto r = platform::httpGet(full.url(), {}, 800ms);
  EXPECT_FALSE(r.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  for (int f : fillers) close(f);
}

TEST(HttpGetStalls, ReadsAtMostTheCap) {
  RawServer srv([](int c, const std::atomic<bool>& done) {
    drip(c, done, "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n" + std::string(1 << 20, 'z'), "z");
  });
  auto r = platform::httpGet(srv.url(), {}, 5s, 4096);
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_TRUE(r.value.cut);
  EXPECT_EQ(r.value.body, std::string(4096, 'z'));
}

TEST(HttpGetNoServer, ReportsTransportFailure) {
  auto r = platform::httpGet("http://127.0.0.1:1/", {}, 1s);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.err.find("127.0.0.1:1"), std::string::npos);
}

// A redirect is followed to https from either scheme, and never from https
// down to http; the https server's certificate is made here and trusted
// through SSL_CERT_FILE.
TEST(HttpGetRedirects, NeverFromHttpsToHttp) {
  TempDir dir;
  std::string cert = dir.str() + "/cert.pem", key = dir.str() + "/key.pem";
  std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                     "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                     " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  setenv("SSL_CERT_FILE", cert.c_str(), 1);

  httplib::Server plain;
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  int plainPort = plain.bind_to_any_port("127.0.0.1"), tlsPort = tls.bind_to_any_port("127.0.0.1");
  std::string plainBase = "http://127.0.0.1:" + std::to_string(plainPort);
  std::string tlsBase = "https://127.0.0.1:" + std::to_string(tlsPort);
  std::atomic<int> plainHits{0};
  plain.Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    plainHits++;
    res.set_content("plain page", "text/plain");
  });
  plain.Get("/up", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(tlsBase + "/page"); });
  tls.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("tls page", "text/plain"); });
  tls.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page", 301); });
  tls.Get("/down", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainBase + "/page"); });
  tls.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  std::thread a([&] { plain.listen_after_bind(); }), b([&] { tls.listen_after_bind(); });
  plain.wait_until_ready();
  tls.wait_until_ready();

  struct Case {
    std::string url;
    const char* body;  // nullptr: refused
  } cases[] = {
      {tlsBase + "/page", "tls page"},
      {tlsBase + "/moved", "tls page"},
      {plainBase + "/up", "tls page"},
      {tlsBase + "/down", nullptr},
      {tlsBase + "/loop", nullptr},
  };
  for (const auto& c : cases) {
    auto r = platform::httpGet(c.url, {}, 5s);
    EXPECT_EQ(r.ok(), c.body != nullptr) << c.url << ": " << r.err;
    if (c.body && r.ok()) {
      EXPECT_EQ(r.value.body, c.body) << c.url;
    }
  }
  auto down = platform::httpGet(tlsBase + "/down", {}, 5s);
  EXPECT_NE(down.err.find("redirect from https to http refused"), std::string::npos) << down.err;
  EXPECT_EQ(plainHits, 0) << "nothing is sent over plain http";

  plain.stop();
  tls.stop();
  a.join();
  b.join();
  unsetenv("SSL_CERT_FILE");
}
