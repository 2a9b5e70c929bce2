#include "fs/path_clean.h"

#include "util/text.h"

namespace {
bool isSep(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

// Length of a leading "C:" or "\\server\share" (Windows style only).
size_t volumeLength(std::string_view p, PathStyle style) {
  if (style != PathStyle::Windows) return 0;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) return 2;
  if (p.size() >= 5 && isSep(p[0], style) && isSep(p[1], style) && !isSep(p[2], style)) {
    size_t n = 3;
    while (n < p.size() && !isSep(p[n], style)) n++;
    if (n + 1 < p.size() && !isSep(p[n + 1], style)) {
      n++;
      while (n < p.size() && !isSep(p[n], style)) n++;
      return n;
    }
  }
  return 0;
}
}  // namespace

char separator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

std::string cleanFsPath(std::string_view p, PathStyle style) {
  const char sep = separator(style);
  size_t volLen = volumeLength(p, style);
  std::string vol(p.substr(0, volLen));
  for (auto& c : vol)
    if (isSep(c, style)) c = sep;
  std::string_view rest = p.substr(volLen);
  bool rooted = !rest.empty() && isSep(rest[0], style);

  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !isSep(rest[j], style)) j++;
    std::string_view el = rest.substr(i, j - i);
    if (el.empty() || el == ".") {
    } else if (el == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!rooted) parts.push_back(el);
    } else {
      parts.push_back(el);
    }
    i = j + 1;
  }

  std::string out = vol;
  if (rooted) out += sep;
  for (size_t k = 0; k < parts.size(); k++) {
    if (k) out += sep;
    out += parts[k];
  }
  if (out.size() == vol.size() && !rooted) out += '.';
  return out;
}

std::string joinFs(std::string_view dir, std::string_view name, PathStyle style) {
  if (name.empty()) return cleanFsPath(dir, style);
  if (dir.empty()) return cleanFsPath(name, style);
  std::string joined(dir);
  joined += separator(style);
  joined += name;
  return cleanFsPath(joined, style);
}

std::string parentDir(std::string_view p, PathStyle style) {
  size_t volLen = volumeLength(p, style);
  size_t i = p.size();
  while (i > volLen && !isSep(p[i - 1], style)) i--;
  std::string dir = cleanFsPath(p.substr(volLen, i - volLen), style);
  return std::string(p.substr(0, volLen)) + dir;
}

bool containsFold(const std::vector<std::string>& list, std::string_view p, PathStyle style) {
  std::string want = cleanFsPath(p, style);
  for (const auto& entry : list)
    if (equalFold(cleanFsPath(entry, style), want)) return true;
  return false;
}

bool within(const std::string& base, const std::string& path, PathStyle style) {
  if (path == base || base == ".") return true;
  std::string prefix = base.back() == separator(style) ? base : base + separator(style);
  return path.rfind(prefix, 0) == 0;
}
