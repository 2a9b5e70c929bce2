#include "http/worker_pool.h"

#include <thread>

WorkerPool::WorkerPool(size_t maxWorkers, size_t maxQueued, std::chrono::seconds idleEnd)
    : maxWorkers_(maxWorkers), maxQueued_(maxQueued), idleEnd_(idleEnd) {}

WorkerPool::~WorkerPool() { shutdown(); }

// Workers still starting will take a job too: counting them keeps a new
// connection from sending idle ones away while the pool is far from full.
void WorkerPool::noteWanted() { httplib::workers_wanted = jobs_.size() > idle_ + starting_; }

bool WorkerPool::enqueue(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  if (stopping_ || jobs_.size() >= maxQueued_ + idle_) return false;
  jobs_.push_back(std::move(fn));
  // A worker more whenever the waiting connections outnumber the idle workers:
  // a browser opens several connections at once.
  if (jobs_.size() > idle_ + starting_ && workers_ < maxWorkers_) {
    workers_++;
    starting_++;
    std::thread([this] { work(); }).detach();
  }
  noteWanted();
  cv_.notify_one();
  return true;
}

void WorkerPool::work() {
  std::unique_lock lock(mu_);
  starting_--;
  for (;;) {
    idle_++;
    noteWanted();
    bool got = cv_.wait_for(lock, idleEnd_, [&] { return !jobs_.empty() || stopping_; });
    idle_--;
    if (!got || jobs_.empty()) break;
    auto fn = std::move(jobs_.front());
    jobs_.pop_front();
    noteWanted();
    lock.unlock();
    fn();
    lock.lock();
  }
  noteWanted();
  if (--workers_ == 0) ended_.notify_all();
}

void WorkerPool::shutdown() {
  std::unique_lock lock(mu_);
  stopping_ = true;
  cv_.notify_all();
  ended_.wait(lock, [&] { return workers_ == 0; });
}
