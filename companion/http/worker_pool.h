#pragma once
// The server's workers: one connection each, started on demand up to a cap
// and ended after a while without work. While a connection waits for a worker
// the pool raises httplib::workers_wanted, and connections idle between
// requests then let their workers go, so idle kept-alive connections can never
// hold every worker while new ones wait.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class WorkerPool final : public httplib::TaskQueue {
 public:
  // `maxQueued` connections may wait for a worker; past them a connection is refused.
  WorkerPool(size_t maxWorkers, size_t maxQueued, std::chrono::seconds idleEnd);
  ~WorkerPool() override;
  bool enqueue(std::function<void()> fn) override;
  // Takes no new work, lets the queued and running connections finish, and
  // waits for every worker to end.
  void shutdown() override;

 private:
  void work();
  void noteWanted();  // called with mu_ held

  const size_t maxWorkers_, maxQueued_;
  const std::chrono::seconds idleEnd_;
  std::mutex mu_;
  std::condition_variable cv_, ended_;
  std::deque<std::function<void()>> jobs_;
  size_t workers_ = 0, idle_ = 0, starting_ = 0;
  bool stopping_ = false;
};
