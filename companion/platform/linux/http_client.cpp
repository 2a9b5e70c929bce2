// HTTP(S) GET through cpp-httplib with OpenSSL; certificates are checked
// against the system's store.
#include <httplib.h>

#include "http/url.h"
#include "platform/linux/ca_bundle.h"
#include "platform/platform.h"

namespace platform {

Result<HttpReply> httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds limit, std::size_t maxBody) {
  auto u = splitUrl(url);
  if (!u.ok()) return Result<HttpReply>::fail(u.err);
  std::string base = (u.value.https ? "https://" : "http://") + u.value.host + ":" + std::to_string(u.value.port);
  httplib::Client cli(base);
  cli.enable_server_certificate_verification(true);
  if (std::string ca = caBundle(); !ca.empty()) cli.set_ca_cert_path(ca);
  cli.set_follow_location(true);
  // One deadline for the whole exchange: the connect gets the whole limit, and
  // every later wait (TLS, headers, body) only what is left of it.
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(limit);
  auto usecs = std::chrono::duration_cast<std::chrono::microseconds>(limit - secs);
  cli.set_connection_timeout(secs.count(), usecs.count());
  cli.set_read_timeout(secs.count(), usecs.count());
  cli.set_write_timeout(secs.count(), usecs.count());
  cli.set_max_timeout(limit);
  httplib::Headers h;
  for (const auto& [k, v] : headers) h.emplace(k, v);

  // Checked again as the body arrives, so that a body trickling in never
  // outlasts the limit.
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool late = false;
  HttpReply reply;
  auto res = cli.Get(
      u.value.target, h,
      [&](const httplib::Response& r) {
        reply.status = r.status;
        return true;
      },
      [&](const char* data, size_t n) {
        if (std::chrono::steady_clock::now() > deadline) {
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
  return {std::move(reply), ""};
}

}  // namespace platform
