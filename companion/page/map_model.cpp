#include "page/map_model.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

using Ordered = nlohmann::ordered_json;

namespace {
// The page's pattern reads ASCII classes: \w with "$", and \s.
bool nameChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}
bool space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

struct Assignment {
  size_t at;     // where the match starts (the character before the name, or 0)
  size_t value;  // where its value starts
  size_t name;   // index into the names
};

// The name (longest first, "window." allowed before it) and "=" at p: the
// name's index and where the value starts.
std::optional<std::pair<size_t, size_t>> assignmentAt(std::string_view text, size_t p, const std::vector<size_t>& byLength,
                                                      const std::vector<std::string>& names) {
  for (bool window : {true, false}) {
    size_t q = p;
    if (window) {
      if (text.substr(q, 7) != "window.") continue;
      q += 7;
    }
    for (size_t k : byLength) {
      if (text.substr(q, names[k].size()) != names[k]) continue;
      size_t e = q + names[k].size();
      while (e < text.size() && space(text[e])) e++;
      if (e >= text.size() || text[e] != '=') continue;
      for (e++; e < text.size() && space(text[e]);) e++;
      return std::pair{k, e};
    }
  }
  return std::nullopt;
}

// Every assignment as the page's pattern finds them, left to right, each
// search going on after the last match: a name at the very start, or after a
// character that is neither a name's nor ".".
std::vector<Assignment> assignments(std::string_view text, const std::vector<std::string>& names) {
  std::vector<size_t> byLength(names.size());
  for (size_t k = 0; k < names.size(); k++) byLength[k] = k;
  std::stable_sort(byLength.begin(), byLength.end(), [&](size_t a, size_t b) { return names[a].size() > names[b].size(); });
  std::vector<Assignment> out;
  for (size_t i = 0; i < text.size();) {
    auto m = i == 0 ? assignmentAt(text, 0, byLength, names) : std::nullopt;
    if (!m && !nameChar(text[i]) && text[i] != '.') m = assignmentAt(text, i + 1, byLength, names);
    if (!m) {
      i++;
      continue;
    }
    out.push_back({i, m->second, m->first});
    i = m->second;
  }
  return out;
}

// Where the bracketed value starting at `at` ends (after its closing
// bracket), skipping quoted text; npos when it doesn't.
size_t valueEnd(std::string_view text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); i++) {
    char ch = text[i];
    if (ch == '"' || ch == '\'') {
      for (i++; i < text.size() && text[i] != ch; i++)
        if (text[i] == '\\') i++;
    } else if (ch == '{' || ch == '[') {
      depth++;
    } else if ((ch == '}' || ch == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

struct Read {
  Ordered value;
  size_t end;
};

// The bracketed value at `at`: most often everything up to `next` less a
// closing ";" and white space, else up to its closing bracket.
Result<std::optional<Read>> readValue(std::string_view text, size_t at, size_t next) {
  if (at >= text.size() || (text[at] != '{' && text[at] != '[')) return {};
  auto parsed = [&](size_t end) -> std::optional<Read> {
    if (end == std::string_view::npos) return std::nullopt;
    auto v = Ordered::parse(text.begin() + at, text.begin() + end, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return Read{std::move(v), end};
  };
  size_t end = next;
  while (end > at && (space(text[end - 1]) || text[end - 1] == ';')) end--;
  if (auto r = parsed(end)) return {std::move(r), ""};
  if (auto r = parsed(valueEnd(text, at))) return {std::move(r), ""};
  return Result<std::optional<Read>>::fail("a value doesn't read as JSON");
}

// An outline's rings as the page takes them: a list of rings, or a single
// ring (its first vertex a pair of numbers); rings of fewer than 3 vertices dropped.
std::vector<const Ordered*> rings(const Ordered& polygon) {
  std::vector<const Ordered*> out;
  if (!polygon.is_array() || polygon.empty()) return out;
  const Ordered& first = polygon[0];
  if (first.is_array() && !first.empty() && first[0].is_number()) {
    if (polygon.size() >= 3) out.push_back(&polygon);
    return out;
  }
  for (const auto& r : polygon)
    if (r.is_array() && r.size() >= 3) out.push_back(&r);
  return out;
}

double coordinate(const Ordered& vertex, size_t k) {
  if (vertex.is_array() && vertex.size() > k && vertex[k].is_number()) return vertex[k].get<double>();
  return std::numeric_limits<double>::quiet_NaN();
}

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putF64(std::string& out, double d) {
  auto v = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

constexpr std::string_view kMagic = "CKM1";

std::string fromPrefix(const std::string& from) { return "{\"from\":" + Ordered(from).dump(); }
}  // namespace

Result<std::vector<ScriptValue>> scriptValues(std::string_view text, const std::vector<std::string>& names) {
  using Out = Result<std::vector<ScriptValue>>;
  std::vector<std::optional<Ordered>> byName(names.size());
  auto found = assignments(text, names);
  size_t after = 0;
  for (size_t k = 0; k < found.size(); k++) {
    if (found[k].at < after) continue;
    auto value = readValue(text, found[k].value, k + 1 < found.size() ? found[k + 1].at : text.size());
    if (!value.ok()) return Out::fail(names[found[k].name] + ": " + value.err);
    if (!value.value) continue;
    byName[found[k].name] = std::move(value.value->value);
    after = value.value->end;
  }
  std::vector<ScriptValue> out;
  for (size_t k = 0; k < names.size(); k++)
    if (byName[k]) out.push_back({names[k], std::move(*byName[k])});
  return {std::move(out), ""};
}

Result<std::string> mapModel(std::string_view data, std::string_view en, const std::string& from) {
  using Out = Result<std::string>;
  auto dataValues = scriptValues(data, kMapDataNames);
  if (!dataValues.ok()) return Out::fail("the map data: " + dataValues.err);
  auto textValues = scriptValues(en, kMapTextNames);
  if (!textValues.ok()) return Out::fail("the map texts: " + textValues.err);

  Ordered head = Ordered::object();
  head["from"] = from;
  head["data"] = Ordered::object();
  head["en"] = Ordered::object();
  head["rings"] = Ordered::array();
  std::string coords;
  for (auto& v : dataValues.value) {
    if (v.name != "mapAreaShapes") {
      head["data"][v.name] = std::move(v.value);
      continue;
    }
    if (!v.value.is_object()) continue;
    for (const auto& [id, shape] : v.value.items()) {
      if (!shape.is_object() || !shape.contains("polygon")) continue;
      auto list = rings(shape["polygon"]);
      if (list.empty()) continue;
      Ordered row = Ordered::array({id});
      for (const Ordered* ring : list) {
        row.push_back(ring->size());
        for (const auto& vertex : *ring) {
          putF64(coords, coordinate(vertex, 0));
          putF64(coords, coordinate(vertex, 1));
        }
      }
      head["rings"].push_back(std::move(row));
    }
  }
  for (auto& v : textValues.value) head["en"][v.name] = std::move(v.value);

  std::string json = head.dump();
  if (json.size() > std::numeric_limits<uint32_t>::max()) return Out::fail("the map data is too large");
  std::string out(kMagic);
  putU32(out, static_cast<uint32_t>(json.size()));
  out += json;
  out.resize((out.size() + 7) / 8 * 8, '\0');
  out += coords;
  return {std::move(out), ""};
}

bool mapModelFrom(std::string_view model, const std::string& from) {
  std::string prefix = fromPrefix(from);
  return model.size() >= 8 + prefix.size() && model.substr(0, 4) == kMagic && model.substr(8, prefix.size()) == prefix;
}
