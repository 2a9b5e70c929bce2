// The platform HTTP client against a local server, and address splitting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "core/url.h"
#include "platform/platform.h"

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

TEST(HttpGetNoServer, ReportsTransportFailure) {
  auto r = platform::httpGet("http://127.0.0.1:1/", {}, 1s);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.err.find("127.0.0.1:1"), std::string::npos);
}
