#include "util/url.h"

#include <cctype>
#include <charconv>

#include "util/text.h"

namespace {
// Where an absolute address's scheme ends (its colon); npos for a relative one.
size_t schemeEnd(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return std::string::npos;
  for (size_t i = 1; i < s.size(); i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ':') return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string::npos;
  }
  return std::string::npos;
}
}  // namespace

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

Result<std::string> redirectTarget(const std::string& from, const std::string& location) {
  auto base = splitUrl(from);
  if (!base.ok()) return Result<std::string>::fail(base.err);
  std::string scheme = base.value.https ? "https:" : "http:";
  std::string to;
  if (auto colon = schemeEnd(location); colon != std::string::npos) {
    // Schemes are compared without case; splitUrl knows the two in lower case.
    to = lowerAscii(location.substr(0, colon)) + location.substr(colon);
  } else if (location.rfind("//", 0) == 0) {
    to = scheme + location;
  } else {
    std::string origin = scheme + "//" + base.value.host + ":" + std::to_string(base.value.port);
    if (location.rfind('/', 0) == 0) {
      to = origin + location;
    } else {
      std::string path = base.value.target.substr(0, base.value.target.find('?'));
      to = origin + path.substr(0, path.rfind('/') + 1) + location;
    }
  }
  auto next = splitUrl(to);
  if (!next.ok()) return Result<std::string>::fail("redirect to " + next.err);
  if (base.value.https && !next.value.https)
    return Result<std::string>::fail("redirect from https to http refused: " + to);
  return {to, ""};
}
