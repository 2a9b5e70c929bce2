#include "page/accept_encoding.h"

#include "util/text.h"

namespace {
// A weight of zero ("q=0", "q=0.0", "q=0.000") refuses the coding.
bool refused(std::string_view params) {
  for (size_t at = 0; at < params.size();) {
    size_t semi = params.find(';', at);
    if (semi == std::string_view::npos) semi = params.size();
    std::string p = trimSpace(params.substr(at, semi - at));
    at = semi + 1;
    if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || p[1] != '=') continue;
    std::string v = trimSpace(std::string_view(p).substr(2));
    if (v.empty() || v[0] != '0') return false;
    for (char c : v.substr(1))
      if (c != '.' && c != '0') return false;
    return true;
  }
  return false;
}
}  // namespace

bool acceptsGzip(std::string_view header) {
  bool star = false;
  for (size_t at = 0; at <= header.size();) {
    size_t comma = header.find(',', at);
    if (comma == std::string_view::npos) comma = header.size();
    std::string_view item = header.substr(at, comma - at);
    at = comma + 1;
    size_t semi = item.find(';');
    std::string coding = trimSpace(item.substr(0, semi));
    bool ok = semi == std::string_view::npos || !refused(item.substr(semi + 1));
    // A named gzip decides; "*" stands for it only when it isn't named.
    if (equalFold(coding, "gzip") || equalFold(coding, "x-gzip")) return ok;
    if (coding == "*") star = ok;
  }
  return star;
}
