#pragma once
// The door in front of the server's workers. A connection from another
// account's program is closed as soon as it is accepted, before any of it is
// read. Every other connection waits here, without a worker, until its request
// head has arrived whole, so clients that trickle their heads (or send none)
// can't keep the page's requests from the workers; a head that takes longer
// than the server's read limit is cut off, and when too many wait the oldest
// goes first. Refusals reach the log at most once a minute.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "http/worker_pool.h"
#include "util/log.h"

struct GateLimits {
  std::chrono::milliseconds headLimit{10000};  // from accept to a whole request head
  size_t maxWaiting = 2048;                    // connections whose head is still on its way
};

class ConnectionGate final : public httplib::TaskQueue {
 public:
  // `foreign` tells who a connection's peer is, empty for this account's own
  // programs (platform::foreignPeer, replaced in tests).
  ConnectionGate(std::unique_ptr<WorkerPool> pool, GateLimits limits, Log& log,
                 std::function<std::string(socket_t)> foreign);
  ~ConnectionGate() override;
  bool enqueue(std::function<void()> fn) override;
  bool enqueue_connection(socket_t sock, std::function<void()> fn) override;
  void shutdown() override;

 private:
  struct Waiting {
    socket_t sock;
    std::function<void()> serve;
    std::chrono::steady_clock::time_point until;
  };
  void watch();
  void refused(const std::string& who);

  std::unique_ptr<WorkerPool> pool_;
  const GateLimits limits_;
  Log& log_;
  std::function<std::string(socket_t)> foreign_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Waiting> waiting_;  // oldest first
  bool stopping_ = false;
  std::thread watcher_;
  // The refusals since the last line about them.
  std::mutex logMu_;
  std::chrono::steady_clock::time_point loggedAt_{};
  bool everLogged_ = false;
  int unlogged_ = 0;
};
