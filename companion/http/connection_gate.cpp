#include "http/connection_gate.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/socket_peer.h"
#include "util/text.h"

namespace {
using std::chrono::steady_clock;

// More than any request head the server takes: a longer one is handed on
// for the server to refuse.
constexpr size_t kHeadPeek = 16 * 1024;
// How often heads that have begun but not ended are looked at again, and how
// often the log may speak of refusals.
constexpr std::chrono::milliseconds kTick{10};
constexpr std::chrono::minutes kLogEvery{1};

void closeSocket(socket_t sock) {
#ifdef _WIN32
  ::shutdown(sock, SD_BOTH);
  ::closesocket(sock);
#else
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
#endif
}
}  // namespace

// A blank line ends a head (the server takes bare line feeds as well); a
// closed or failed socket is handed on too, for the server to end, and so is
// anything that doesn't begin as a plain request (a method's capital letter),
// such as the records of a TLS connection, which only the library can read.
bool httplib::request_head_ready(socket_t sock) {
  static thread_local char buf[kHeadPeek];
  long n = platform::peekSocket(sock, buf, sizeof buf);
  if (n < 0) return false;
  if (n == 0 || size_t(n) == sizeof buf || buf[0] < 'A' || buf[0] > 'Z') return true;
  std::string_view seen(buf, size_t(n));
  return seen.find("\n\r\n") != std::string_view::npos || seen.find("\n\n") != std::string_view::npos;
}

ConnectionGate::ConnectionGate(std::unique_ptr<WorkerPool> pool, GateLimits limits, Log& log,
                               std::function<std::string(socket_t)> foreign)
    : pool_(std::move(pool)), limits_(limits), log_(log), foreign_(std::move(foreign)) {
  watcher_ = std::thread([this] { watch(); });
}

ConnectionGate::~ConnectionGate() { shutdown(); }

bool ConnectionGate::enqueue(std::function<void()> fn) { return pool_->enqueue(std::move(fn)); }

bool ConnectionGate::enqueue_connection(socket_t sock, std::function<void()> fn) {
  if (std::string who = foreign_(sock); !who.empty()) {
    refused(who);
    return false;
  }
  if (httplib::request_head_ready(sock)) return pool_->enqueue(std::move(fn));
  std::lock_guard lock(mu_);
  if (stopping_) return false;
  // Too many on their way: the oldest one's time is up. The watcher closes
  // it, so that no socket it is looking at closes under it.
  if (waiting_.size() >= limits_.maxWaiting) {
    auto now = steady_clock::now();
    for (Waiting& w : waiting_)
      if (w.until > now) {
        w.until = now;
        break;
      }
  }
  waiting_.push_back({sock, std::move(fn), steady_clock::now() + limits_.headLimit});
  cv_.notify_one();
  return true;
}

// Hands on every connection whose head has arrived and ends those past their
// time. Sockets with nothing yet are polled; those with part of a head are
// looked at again each tick, since they stay readable until the rest comes.
void ConnectionGate::watch() {
  std::vector<socket_t> socks;
  std::vector<bool> ready;
  std::unique_lock lock(mu_);
  while (!stopping_) {
    if (waiting_.empty()) {
      cv_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      continue;
    }
    socks.clear();
    for (const Waiting& w : waiting_) socks.push_back(w.sock);
    lock.unlock();
    platform::waitReadable(socks, ready, int(kTick.count()));
    std::vector<bool> whole(socks.size(), false);
    bool any = false, partial = false;
    for (size_t i = 0; i < socks.size(); i++) {
      whole[i] = ready[i] && httplib::request_head_ready(socks[i]);
      any = any || whole[i];
      partial = partial || (ready[i] && !whole[i]);
    }
    // Only part of a head keeps a socket readable: wait a tick before looking again.
    if (partial && !any) std::this_thread::sleep_for(kTick);
    lock.lock();
    // Entries are only ever added behind the ones looked at, and only the
    // watcher removes them.
    auto now = steady_clock::now();
    std::vector<Waiting> served;
    size_t i = 0;
    for (auto it = waiting_.begin(); it != waiting_.end(); i++) {
      if (i < socks.size() && whole[i]) {
        served.push_back(std::move(*it));
        it = waiting_.erase(it);
      } else if (now >= it->until) {
        closeSocket(it->sock);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
    lock.unlock();
    for (Waiting& w : served)
      if (!pool_->enqueue(std::move(w.serve))) closeSocket(w.sock);
    lock.lock();
  }
}

void ConnectionGate::refused(const std::string& who) {
  std::lock_guard lock(logMu_);
  unlogged_++;
  auto now = steady_clock::now();
  if (everLogged_ && now - loggedAt_ < kLogEvery) return;
  if (unlogged_ == 1)
    log_.line("refused a connection from another account's program (" + who + ")");
  else
    log_.line(format("refused %d connections from other accounts' programs since the last such line (the latest: %s)",
                unlogged_, who.c_str()));
  everLogged_ = true;
  loggedAt_ = now;
  unlogged_ = 0;
}

void ConnectionGate::shutdown() {
  {
    std::lock_guard lock(mu_);
    if (stopping_ && !watcher_.joinable()) return;
    stopping_ = true;
    cv_.notify_all();
  }
  if (watcher_.joinable()) watcher_.join();
  for (const Waiting& w : waiting_) closeSocket(w.sock);
  waiting_.clear();
  pool_->shutdown();
}
