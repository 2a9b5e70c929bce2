#include "files/steam_library.h"

#include <fstream>
#include <iterator>

#include "fs/path_clean.h"
#include "fs/paths.h"

namespace {
constexpr size_t kMaxLine = 64 * 1024;  // reading stops at a longer line

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string undoDoubledBackslashes(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    out += s[i];
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') i++;
  }
  return out;
}
}  // namespace

std::optional<std::string> vdfLibraryPath(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isSpace(line[i])) i++;
  if (line.substr(i, 6) != "\"path\"") return std::nullopt;
  i += 6;
  size_t gap = i;
  while (i < line.size() && isSpace(line[i])) i++;
  if (i == gap || i >= line.size() || line[i] != '"') return std::nullopt;
  size_t start = i + 1;
  size_t end = line.size();
  while (end > start && isSpace(line[end - 1])) end--;
  // The value runs to the last quotation mark and holds at least one character.
  if (end < start + 2 || line[end - 1] != '"') return std::nullopt;
  std::string_view value = line.substr(start, end - 1 - start);
  if (value.find('\n') != std::string_view::npos) return std::nullopt;
  return undoDoubledBackslashes(value);
}

std::vector<std::string> steamLibraries(const std::string& steamDir) {
  std::vector<std::string> libs{steamDir};
  std::ifstream in(toPath(joinFs(joinFs(steamDir, "steamapps"), "libraryfolders.vdf")), std::ios::binary);
  if (!in) return libs;
  std::string line;
  auto take = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto path = vdfLibraryPath(line); path && !containsFold(libs, *path)) libs.push_back(*path);
    line.clear();
  };
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    if (*it == '\n') {
      take();
    } else if (line.size() == kMaxLine) {
      return libs;
    } else {
      line += *it;
    }
  }
  if (!line.empty()) take();
  return libs;
}
