#include "http/server.h"

#include <future>

#include "http/connection_gate.h"
#include "http/guard.h"
#include "http/worker_pool.h"
#include "util/text.h"
#include "platform/platform.h"
#include "platform/socket_peer.h"

namespace {
// Workers start on demand and each holds one connection whose request head
// has arrived (http/connection_gate holds the others); threads that wait on a
// socket cost little, so the cap is wide enough for a crowd of slow bodies
// beside the page. Connections idle between requests let their worker go
// while others wait (http/worker_pool), and past the queue a connection is
// closed at once instead of piling up.
constexpr size_t kMaxWorkers = 128;
constexpr size_t kMaxQueued = 256;
constexpr std::chrono::seconds kWorkerIdleEnd{5};

// Bodies past this size are read and handled one at a time, so parallel
// uploads never hold more than one large body in memory.
constexpr size_t kLargeBody = 1u << 20;

// The refusal of a body the route doesn't take in that size. The connection
// closes, so whatever else the client sends is never read.
void refuseBody(Res& res) {
  writeError(res, 413, "request body too large");
  setHeader(res, "Connection", "close");
}

// A Content-Length over the route's limit, or a chunked body where none is
// taken, is refused before any of it is read; a chunked body is counted as it
// arrives (below).
bool declaredTooLarge(const Req& req, size_t limit) {
  if (req.has_header("Content-Length")) return req.get_header_value_u64("Content-Length") > limit;
  return limit == 0 && req.has_header("Transfer-Encoding");
}

bool isApi(const Req& req) { return req.path.rfind("/api/", 0) == 0; }

// An API request in progress keeps the companion alive until it ends.
class Busy {
 public:
  Busy(Activity& a, const Req& req) : a_(isApi(req) ? &a : nullptr) {
    if (a_) a_->begin();
  }
  ~Busy() {
    if (a_) a_->end(Clock::now());
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Activity* a_;
};
}  // namespace

Server::Server(Router router, Activity& activity, Log& log, int port)
    : activity_(activity), log_(log), port_(port), router_(std::move(router)) {
  http_.set_socket_options(platform::exclusiveListenSocket);
  http_.new_task_queue = [this] {
    return new ConnectionGate(std::make_unique<WorkerPool>(kMaxWorkers, kMaxQueued, kWorkerIdleEnd), GateLimits{}, log_,
                              platform::foreignPeer);
  };
  // Small replies leave at once instead of waiting for the client's delayed ACK.
  http_.set_tcp_nodelay(true);
  // Bounds each request's head and body as a whole, not only each wait.
  http_.set_read_timeout(10, 0);
  http_.set_keep_alive_timeout(5);
  http_.set_keep_alive_max_count(1000);
  http_.set_payload_max_length(router_.largestBody());
  http_.set_pre_routing_handler([this](const Req& req, Res& res) {
    // Byte ranges are /api/read's own; the library would otherwise cut every
    // reply by them, error replies included.
    const_cast<Req&>(req).ranges.clear();
    if (!guard(activity_, req, res)) {
      // Whatever body the refused request carries is never read.
      setHeader(res, "Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (declaredTooLarge(req, router_.bodyRule(req.method, req.path).limit)) {
      refuseBody(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    // Only the page's own requests keep their connection: assets and the
    // like need no second request on it, and a page elsewhere can't send X-CK.
    if (req.get_header_value("X-CK") != "1") setHeader(res, "Connection", "close");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto plain = [this](const Req& req, Res& res) {
    Busy busy(activity_, req);
    router_.dispatch(req, res);
  };
  auto withBody = [this](const Req& req, Res& res, const httplib::ContentReader& read) {
    Busy busy(activity_, req);
    BodyRule rule = router_.bodyRule(req.method, req.path);
    bool declared = req.has_header("Content-Length");
    size_t length = declared ? size_t(req.get_header_value_u64("Content-Length")) : 0;
    std::unique_lock large(largeBodyLock_, std::defer_lock);
    if (!declared || length > kLargeBody) large.lock();
    std::string body;
    body.reserve(length);  // within the limit: a longer length was refused before reading
    bool over = false;
    bool whole = read([&](const char* data, size_t n) {
      if (n > rule.limit - body.size()) return !(over = true);
      body.append(data, n);
      return true;
    });
    // Judged by what was read, whatever the headers claimed: a body cut short
    // (closed, timed out, a chunked body without its last chunk) is never handed on.
    if (over) return refuseBody(res);
    if (!whole) {
      writeError(res, 400, rule.incomplete);
      return setHeader(res, "Connection", "close");
    }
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
  if (port_ == 0) {
    port_ = http_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) return true;
  } else if (http_.bind_to_port("127.0.0.1", port_)) {
    return true;
  }
  err = format("listen tcp 127.0.0.1:%d: bind: %s", port_, platform::lastSocketError().c_str());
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
