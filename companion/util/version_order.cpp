#include "util/version_order.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<unsigned long long> parts(std::string_view v) {
  std::vector<unsigned long long> out;
  size_t i = 0;
  while (true) {
    size_t j = v.find('.', i);
    std::string_view part = v.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    unsigned long long n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') break;
      n = n * 10 + unsigned(c - '0');
    }
    out.push_back(n);
    if (j == std::string_view::npos) return out;
    i = j + 1;
  }
}
}  // namespace

bool newer(std::string_view a, std::string_view b) {
  auto pa = parts(a), pb = parts(b);
  pa.resize(std::max(pa.size(), pb.size()));
  pb.resize(pa.size());
  for (size_t i = 0; i < pa.size(); i++)
    if (pa[i] != pb[i]) return pa[i] > pb[i];
  return false;
}
