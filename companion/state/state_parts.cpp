#include "state/state_parts.h"

#include <nlohmann/json.hpp>

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipSpace(std::string_view s, size_t i) {
  while (i < s.size() && isSpace(s[i])) i++;
  return i;
}

// The end of the value that starts at `i`. The text is valid JSON, so only
// strings and nesting need following.
size_t skipValue(std::string_view s, size_t i) {
  int depth = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      for (i++; i < s.size() && s[i] != '"'; i++)
        if (s[i] == '\\') i++;
      i++;
    } else if (c == '{' || c == '[') {
      depth++;
      i++;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return i;
      depth--;
      i++;
    } else if (depth == 0 && (c == ',' || c == ':' || isSpace(c))) {
      return i;
    } else {
      i++;
    }
    if (depth == 0 && (c == '"' || c == '}' || c == ']')) return i;
  }
  return i;
}

struct Span {
  size_t begin, end;
};

// The values of the array whose "[" is at `open`, as the spans between its
// separators (white space included), and where its "]" is.
std::vector<Span> items(std::string_view s, size_t open, size_t& close) {
  std::vector<Span> out;
  size_t i = skipSpace(s, open + 1);
  if (s[i] == ']') {
    close = i;
    return out;
  }
  size_t begin = open + 1;
  for (;;) {
    i = skipSpace(s, skipValue(s, i));
    out.push_back({begin, i});
    if (s[i] == ']') {
      close = i;
      return out;
    }
    begin = i + 1;  // past the ","
    i = skipSpace(s, begin);
  }
}

// The last top-level member `key` of the object at the start of `s`: its value's span.
std::optional<Span> member(std::string_view s, std::string_view key) {
  size_t i = skipSpace(s, 0);
  if (i >= s.size() || s[i] != '{') return std::nullopt;
  std::optional<Span> found;
  i = skipSpace(s, i + 1);
  while (i < s.size() && s[i] == '"') {
    size_t keyEnd = skipValue(s, i);
    size_t v = skipSpace(s, skipSpace(s, keyEnd) + 1);  // past the ":"
    size_t vEnd = skipValue(s, v);
    std::string_view raw = s.substr(i, keyEnd - i);
    // A key with escapes is read as JSON; a plain one is its bytes.
    bool same = raw.find('\\') == std::string_view::npos
                    ? raw.substr(1, raw.size() - 2) == key
                    : nlohmann::json::parse(raw, nullptr, false) == nlohmann::json(std::string(key));
    if (same) found = Span{v, vEnd};
    i = skipSpace(s, vEnd);
    if (i < s.size() && s[i] == ',') i = skipSpace(s, i + 1);
  }
  return found;
}

std::string_view trimmed(std::string_view s) {
  size_t b = skipSpace(s, 0), e = s.size();
  while (e > b && isSpace(s[e - 1])) e--;
  return s.substr(b, e - b);
}
}  // namespace

StateParts splitState(std::string_view doc) {
  StateParts out;
  auto list = member(doc, "chars");
  if (!list || doc[list->begin] != '[') {
    out.head = doc;
    return out;
  }
  size_t close = 0;
  for (Span item : items(doc, list->begin, close)) out.records.push_back(doc.substr(item.begin, item.end - item.begin));
  // With no record the white space inside the brackets stays with the tail.
  size_t tailFrom = out.records.empty() ? list->begin + 1 : close;
  out.head = doc.substr(0, list->begin + 1);
  out.tail = doc.substr(tailFrom);
  out.listed = true;
  return out;
}

std::optional<std::string_view> memberText(std::string_view object, std::string_view key) {
  auto span = member(object, key);
  if (!span) return std::nullopt;
  return object.substr(span->begin, span->end - span->begin);
}

std::string recordId(std::string_view record) {
  auto id = memberText(trimmed(record), "id");
  if (!id || id->empty() || (*id)[0] != '"') return "";
  auto v = nlohmann::json::parse(*id, nullptr, false);
  return v.is_string() ? v.get<std::string>() : "";
}

std::optional<std::vector<std::string_view>> arrayValues(std::string_view array) {
  array = trimmed(array);
  if (array.empty() || array[0] != '[') return std::nullopt;
  size_t close = 0;
  std::vector<std::string_view> out;
  for (Span item : items(array, 0, close)) out.push_back(trimmed(array.substr(item.begin, item.end - item.begin)));
  return out;
}

void frameAround(std::string_view rest, std::string& head, std::string& tail) {
  rest = trimmed(rest);
  std::string_view inner = trimmed(rest.substr(1, rest.size() - 2));
  std::string after = inner.empty() ? "]}" : "]," + std::string(inner) + "}";  // before `rest` may go with `head`
  head = "{\"chars\":[";
  tail = std::move(after);
}
