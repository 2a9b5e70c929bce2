#include "http/url.h"

#include <charconv>

Result<UrlParts> splitUrl(const std::string& url) {
  UrlParts u;
  std::string rest;
  if (url.rfind("https://", 0) == 0) {
    u.https = true;
    rest = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else {
    return Result<UrlParts>::fail("unsupported address: " + url);
  }
  auto slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  u.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (u.target[0] == '?') u.target = "/" + u.target;
  u.port = u.https ? 443 : 80;
  auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    int port = 0;
    auto portText = authority.substr(colon + 1);
    auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || p != portText.data() + portText.size() || port <= 0 || port > 65535)
      return Result<UrlParts>::fail("bad port in address: " + url);
    u.port = port;
    authority.resize(colon);
  }
  if (authority.empty()) return Result<UrlParts>::fail("no host in address: " + url);
  u.host = authority;
  return {u, ""};
}
