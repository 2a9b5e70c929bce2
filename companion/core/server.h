#pragma once
// The HTTP server on 127.0.0.1:47819: guard, then the route table.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "core/router.h"

struct App;

// How much of a request body a route reads; the rest is cut off.
size_t bodyLimit(const std::string& path);

class Server {
 public:
  explicit Server(App& app);
  ~Server();
  // Takes the port; on failure `err` tells why.
  bool listen(std::string& err);
  void serveInBackground();
  // Stops accepting and waits at most `limit` for requests in progress;
  // false when they were still running then.
  bool stop(std::chrono::milliseconds limit);

 private:
  App& app_;
  Router router_;
  httplib::Server http_;
  std::thread thread_;
};
