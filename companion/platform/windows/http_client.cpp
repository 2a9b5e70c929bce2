// HTTP(S) GET through WinHTTP, which checks certificates against the
// system's store and follows redirects, never from https to http: such a
// redirect is answered as it came (a 3xx status, which callers refuse).
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "util/url.h"
#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {
struct HandleCloser {
  void operator()(void* h) const {
    if (h) WinHttpCloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string lastError(const std::string& url, const char* step) {
  return "Get \"" + url + "\": " + step + " failed (error " + std::to_string(GetLastError()) + ")";
}

// WinHTTP's time-outs bound each step on its own; this closes the request at
// the deadline, which ends whichever step is waiting (connect, headers or
// body), so the limit holds for the whole exchange.
class Deadline {
 public:
  Deadline(Handle& req, std::chrono::steady_clock::time_point at) : req_(req) {
    watcher_ = std::thread([this, at] {
      std::unique_lock lock(mu_);
      if (cv_.wait_until(lock, at, [this] { return finished_; })) return;
      expired_ = true;
      WinHttpCloseHandle(req_.get());
    });
  }
  // Stops the watcher; true when it closed the request. Call once the exchange is over.
  bool expired() {
    {
      std::lock_guard lock(mu_);
      finished_ = true;
    }
    cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    // Closed already: the handle's owner must not close it again.
    if (expired_) req_.release();
    return expired_;
  }
  ~Deadline() { expired(); }

 private:
  Handle& req_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool finished_ = false;
  bool expired_ = false;
  std::thread watcher_;
};
}  // namespace

Result<HttpReply> httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds limit, std::size_t maxBody) {
  auto u = splitUrl(url);
  if (!u.ok()) return Result<HttpReply>::fail(u.err);
  std::wstring agent = L"Cairnkeeper";
  std::wstring extra;
  for (const auto& [k, v] : headers) {
    if (k == "User-Agent")
      agent = widen(v);
    else
      extra += widen(k + ": " + v + "\r\n");
  }
  auto start = std::chrono::steady_clock::now();
  int ms = int(limit.count());

  Handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Result<HttpReply>::fail(lastError(url, "WinHttpOpen"));
  WinHttpSetTimeouts(session.get(), ms, ms, ms, ms);
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  Handle conn(WinHttpConnect(session.get(), widen(u.value.host).c_str(), INTERNET_PORT(u.value.port), 0));
  if (!conn) return Result<HttpReply>::fail(lastError(url, "connect"));
  Handle req(WinHttpOpenRequest(conn.get(), L"GET", widen(u.value.target).c_str(), nullptr, WINHTTP_NO_REFERER,
                                WINHTTP_DEFAULT_ACCEPT_TYPES, u.value.https ? WINHTTP_FLAG_SECURE : 0));
  if (!req) return Result<HttpReply>::fail(lastError(url, "request"));
  Deadline deadline(req, start + limit);
  // The step's own error, unless the deadline is what ended it.
  auto failed = [&](const char* step) {
    std::string err = lastError(url, step);
    return Result<HttpReply>::fail(deadline.expired() ? "Get \"" + url + "\": time limit exceeded" : err);
  };
  if (!WinHttpSendRequest(req.get(), extra.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : extra.c_str(),
                          extra.empty() ? 0 : DWORD(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(req.get(), nullptr))
    return failed("send");

  HttpReply reply;
  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  reply.status = int(status);
  // Read while it arrives, never past maxBody.
  for (;;) {
    DWORD avail = 0;
    if (!WinHttpQueryDataAvailable(req.get(), &avail))
      return failed("read");
    if (avail == 0) break;
    if (reply.body.size() == maxBody) {
      reply.cut = true;
      break;
    }
    avail = DWORD(std::min<std::size_t>(avail, maxBody - reply.body.size()));
    size_t at = reply.body.size();
    reply.body.resize(at + avail);
    DWORD got = 0;
    if (!WinHttpReadData(req.get(), reply.body.data() + at, avail, &got))
      return failed("read");
    reply.body.resize(at + got);
  }
  if (deadline.expired()) return Result<HttpReply>::fail("Get \"" + url + "\": time limit exceeded");
  return {std::move(reply), ""};
}

}  // namespace platform
