#include "core/server.h"

#include <future>

#include "core/app.h"
#include "core/guard.h"
#include "core/text.h"
#include "platform/platform.h"

size_t bodyLimit(const std::string& path) {
  if (path == "/api/state") return 64u << 20;
  return 65536;
}

Server::Server(App& app) : app_(app), router_(routes(app)) {
  http_.set_socket_options(platform::exclusiveListenSocket);
  // One task per connection, as browsers keep several connections open.
  http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
  http_.set_read_timeout(10, 0);
  http_.set_pre_routing_handler([this](const Req& req, Res& res) {
    return guard(app_, req, res) ? httplib::Server::HandlerResponse::Unhandled
                                 : httplib::Server::HandlerResponse::Handled;
  });
  auto plain = [this](const Req& req, Res& res) { router_.dispatch(req, res); };
  auto withBody = [this](const Req& req, Res& res, const httplib::ContentReader& read) {
    size_t limit = bodyLimit(req.path);
    std::string body;
    read([&](const char* data, size_t n) {
      body.append(data, std::min(n, limit - body.size()));
      return body.size() < limit;
    });
    // The handlers see the body (cut at the route's limit) as the request's own.
    const_cast<Req&>(req).body = std::move(body);
    router_.dispatch(req, res);
  };
  http_.Get(".*", plain);
  http_.Options(".*", plain);
  http_.Post(".*", withBody);
  http_.Put(".*", withBody);
  http_.Patch(".*", withBody);
  http_.Delete(".*", withBody);
}

Server::~Server() {
  if (thread_.joinable()) thread_.detach();
}

bool Server::listen(std::string& err) {
  if (http_.bind_to_port("127.0.0.1", kPort)) return true;
  err = format("listen tcp 127.0.0.1:%d: bind: %s", kPort, platform::lastSocketError().c_str());
  // A failed bind retires the library's server; stopping it arms it for the next try.
  http_.stop();
  return false;
}

void Server::serveInBackground() {
  thread_ = std::thread([this] { http_.listen_after_bind(); });
}

bool Server::stop(std::chrono::milliseconds limit) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread([this, done] {
    http_.stop();
    if (thread_.joinable()) thread_.join();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}
