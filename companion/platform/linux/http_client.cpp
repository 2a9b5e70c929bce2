// HTTP(S) GET through cpp-httplib with OpenSSL; certificates are checked
// against the system's store. Redirects are followed here, one exchange at a
// time, so that each target is checked before anything is sent to it.
#include <httplib.h>

#include "util/url.h"
#include "platform/linux/ca_bundle.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr int kMaxRedirects = 10;

using Clock = std::chrono::steady_clock;

// One exchange, ending by `deadline`; a redirect's target goes to `location`.
Result<HttpReply> getOnce(const std::string& url, const httplib::Headers& h, Clock::time_point deadline,
                          std::size_t maxBody, std::string& location) {
  auto u = splitUrl(url);
  if (!u.ok()) return Result<HttpReply>::fail(u.err);
  std::string base = (u.value.https ? "https://" : "http://") + u.value.host + ":" + std::to_string(u.value.port);
  httplib::Client cli(base);
  cli.enable_server_certificate_verification(true);
  if (std::string ca = caBundle(); !ca.empty()) cli.set_ca_cert_path(ca);
  // One deadline for the whole exchange: the connect gets all that is left,
  // and every later wait (TLS, headers, body) only what is left then.
  auto limit = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  if (limit.count() <= 0) return Result<HttpReply>::fail("Get \"" + url + "\": time limit exceeded");
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(limit);
  auto usecs = limit - secs;
  cli.set_connection_timeout(secs.count(), usecs.count());
  cli.set_read_timeout(secs.count(), usecs.count());
  cli.set_write_timeout(secs.count(), usecs.count());
  cli.set_max_timeout(std::chrono::duration_cast<std::chrono::milliseconds>(limit));

  // Checked again as the body arrives, so that a body trickling in never
  // outlasts the limit.
  bool late = false;
  HttpReply reply;
  auto res = cli.Get(
      u.value.target, h,
      [&](const httplib::Response& r) {
        reply.status = r.status;
        return true;
      },
      [&](const char* data, size_t n) {
        if (Clock::now() > deadline) {
          late = true;
          return false;
        }
        if (n > maxBody - reply.body.size()) {
          reply.body.append(data, maxBody - reply.body.size());
          reply.cut = true;
          return false;
        }
        reply.body.append(data, n);
        return true;
      });
  if (reply.cut) return {std::move(reply), ""};
  if (late) return Result<HttpReply>::fail("Get \"" + url + "\": time limit exceeded");
  if (!res) return Result<HttpReply>::fail("Get \"" + url + "\": " + httplib::to_string(res.error()));
  reply.status = res->status;
  if (reply.status >= 300 && reply.status < 400) location = res->get_header_value("Location");
  return {std::move(reply), ""};
}
}  // namespace

Result<HttpReply> httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds limit, std::size_t maxBody) {
  httplib::Headers h;
  for (const auto& [k, v] : headers) h.emplace(k, v);
  auto deadline = Clock::now() + limit;
  std::string at = url;
  for (int hop = 0;; hop++) {
    std::string location;
    auto r = getOnce(at, h, deadline, maxBody, location);
    if (!r.ok() || location.empty()) return r;
    if (hop == kMaxRedirects) return Result<HttpReply>::fail("Get \"" + url + "\": too many redirects");
    auto next = redirectTarget(at, location);
    if (!next.ok()) return Result<HttpReply>::fail("Get \"" + url + "\": " + next.err);
    at = next.value;
  }
}

}  // namespace platform
