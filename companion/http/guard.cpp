#include "http/guard.h"

#include "http/activity.h"
#include "http/port.h"
#include "util/text.h"

namespace {
bool allowedHost(const std::string& host) {
  static const std::string a = format("127.0.0.1:%d", kPort);
  static const std::string b = format("localhost:%d", kPort);
  return host == a || host == b;
}

std::string stripPrefix(std::string s, std::string_view prefix) {
  if (s.rfind(prefix, 0) == 0) s.erase(0, prefix.size());
  return s;
}
}  // namespace

bool guard(Activity& activity, const Req& req, Res& res) {
  if (!allowedHost(req.get_header_value("Host"))) {
    writeError(res, 403, "forbidden");
    return false;
  }
  if (req.path.rfind("/api/", 0) == 0) {
    if (!req.has_header("X-CK") || req.get_header_value("X-CK") != "1") {
      writeError(res, 403, "forbidden");
      return false;
    }
    std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && !allowedHost(stripPrefix(stripPrefix(origin, "http://"), "https://"))) {
      writeError(res, 403, "forbidden");
      return false;
    }
    activity.stamp(Clock::now());
  }
  setHeader(res, "Cache-Control", "no-store");
  setHeader(res, "X-Content-Type-Options", "nosniff");
  return true;
}
