#pragma once
// The HTTP server on 127.0.0.1:47819: guard, then the route table.
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/app.h"
#include "http/router.h"

// What a route takes as a request body with a method: the most it reads, and
// its answer to a body that did not arrive whole. A route and method that take
// none have a limit of 0, and a body there is refused before it is read.
struct BodyRule {
  size_t limit;
  const char* incomplete;
};
BodyRule bodyRule(const std::string& method, const std::string& path);

class Server {
 public:
  // Port 0 takes any free port (for tests).
  explicit Server(App& app, int port = kPort);
  ~Server();
  // Takes the port; on failure `err` tells why.
  bool listen(std::string& err);
  int port() const { return port_; }
  void serveInBackground();
  // Stops accepting and waits at most `limit` for requests in progress;
  // false when they were still running then.
  bool stop(std::chrono::milliseconds limit);

 private:
  App& app_;
  int port_;
  Router router_;
  httplib::Server http_;
  std::mutex largeBodyLock_;  // one large body read and handled at a time
  std::thread thread_;
};
