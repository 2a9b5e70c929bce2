#pragma once
// The HTTP server on 127.0.0.1:47819: guard, then the route table.
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "http/activity.h"
#include "http/port.h"
#include "http/router.h"
#include "util/log.h"

class Server {
 public:
  // Port 0 takes any free port (for tests). Refused connections are told to `log`.
  Server(Router router, Activity& activity, Log& log, int port = kPort);
  ~Server();
  // Takes the port; on failure `err` tells why.
  bool listen(std::string& err);
  int port() const { return port_; }
  void serveInBackground();
  // Stops accepting and waits at most `limit` for requests in progress;
  // false when they were still running then.
  bool stop(std::chrono::milliseconds limit);

 private:
  Activity& activity_;
  Log& log_;
  int port_;
  Router router_;
  httplib::Server http_;
  std::mutex largeBodyLock_;  // one large body read and handled at a time
  std::thread thread_;
};
