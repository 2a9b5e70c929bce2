// The map data's compact form: the scripts' values read as the page reads
// them, and the outlines as one run of doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "page/map_model.h"

using Ordered = nlohmann::ordered_json;

namespace {
std::string valuesOf(std::string_view text, const std::vector<std::string>& names) {
  auto r = scriptValues(text, names);
  if (!r.ok()) return "fails: " + r.err;
  Ordered out = Ordered::object();
  for (auto& v : r.value) out[v.name] = v.value;
  return out.dump();
}

struct Decoded {
  Ordered head;
  std::vector<double> coords;
  size_t jsonEnd = 0;
};

Decoded decode(const std::string& model) {
  Decoded d;
  EXPECT_EQ(model.substr(0, 4), "CKM1");
  uint32_t n = 0;
  for (int i = 0; i < 4; i++) n |= static_cast<uint32_t>(static_cast<unsigned char>(model[4 + i])) << (8 * i);
  d.head = Ordered::parse(model.substr(8, n));
  d.jsonEnd = 8 + n;
  size_t at = (8 + n + 7) / 8 * 8;
  EXPECT_EQ((model.size() - at) % 8, 0u);
  for (size_t p = at; p + 8 <= model.size(); p += 8) {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(static_cast<unsigned char>(model[p + i])) << (8 * i);
    d.coords.push_back(std::bit_cast<double>(v));
  }
  return d;
}
}  // namespace

TEST(MapModel, ScriptValuesReadAsThePageReads) {
  const std::vector<std::string> names = {"maps", "mapAreas", "mapObjects", "mapTransitions", "missing"};
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      // Only assigned JSON values count; code is never a value; a name inside another isn't it.
      {R"(window.maps = {"a":{"names":["x"]}}; var mapAreas = [1, "]", {"b": "}"}];
window.mapObjects = alert(1); mapTransitions={"t":1} ; xmaps = {"no": 1};)",
       R"({"maps":{"a":{"names":["x"]}},"mapAreas":[1,"]",{"b":"}"}],"mapTransitions":{"t":1}})"},
      // Text inside a value is no assignment; a value followed by other code ends at its bracket.
      {R"(window.mapAreas = [2]; window.maps = {"s": "mapAreas = [1]"}; run();
)",
       R"({"maps":{"s":"mapAreas = [1]"},"mapAreas":[2]})"},
      // Of several assignments the last that reads counts; members keep their order.
      {R"(maps = {"z": 1, "a": 2}; maps = nope; mapAreas=[1]
mapAreas = [3]; maps = {"y": 0, "b": 1})",
       R"({"maps":{"y":0,"b":1},"mapAreas":[3]})"},
      // "$" and "." are a name's: "a.maps" and "$maps" aren't assignments to maps; a name at the very start is.
      {R"(maps={"first":1}; a.maps = [9]; $maps = [8]; window.window.maps = [7])", R"({"maps":{"first":1}})"},
      // "==" is no assignment; quotes of either kind are skipped when the value is followed by code.
      {R"(if (maps == [1]) {} mapObjects = {"q": "it's ]"}; go('}'))", R"({"mapObjects":{"q":"it's ]"}})"},
      {"", "{}"},
  };
  for (auto& c : cases) EXPECT_EQ(valuesOf(c.text, names), c.want) << c.text;
  EXPECT_EQ(valuesOf(R"(m_l10n_texts.en = {"k": "v"}; m_l10n_texts = {"en": {}})", kMapTextNames),
            R"({"m_l10n_texts":{"en":{}},"m_l10n_texts.en":{"k":"v"}})");
}

TEST(MapModel, ValuesThatDontReadHereFailForThePageToRead) {
  // Bad UTF-8, lone surrogates, numbers past a double's range: the page reads what this can't.
  for (std::string text : {std::string("maps = {\"a\": \"\xff\"}"), std::string(R"(maps = {"a": "\ud800"})"),
                           std::string("maps = {\"x\": 1e999}"), std::string("maps = [1, 2")})
    EXPECT_EQ(valuesOf(text, {"maps"}).substr(0, 6), "fails:") << text;
}

TEST(MapModel, OutlinesBecomeOneRunOfDoublesAndTheRestStaysAsGiven) {
  std::string data = R"(window.maps = {"a79": {"names": ["tagWorld"], "x": 0}};
window.mapAreas = {"a2": {"mapId": "a79"}, "a1": {"mapId": "a79"}};
window.mapAreaShapes = {
  "a2": {"polygon": [[[0, 0], [10, 0.1], [10, 1e-7]], [[1, 1], [2, 2]], [[5, 5], ["6", 7], [8], null]]},
  "a1": {"polygon": [[-1, -2], [3, 4.000000000000001], [5, 6]]},
  "a3": {"polygon": []}, "a4": {}, "a5": [1], "a6": {"polygon": [[1, 2]]}
};
window.mapTransitions = {"t1": {"mapId": "a79", "to": ["t2"]}};)";
  std::string en = R"(var m_l10n_texts = {"en": {"tagWorld": "World ✓"}};)";
  auto model = mapModel(data, en, "12:34 56:78");
  ASSERT_TRUE(model.ok()) << model.err;
  EXPECT_TRUE(mapModelFrom(model.value, "12:34 56:78"));
  for (const char* other : {"12:34 56:79", "12:34", ""}) EXPECT_FALSE(mapModelFrom(model.value, other)) << other;
  EXPECT_FALSE(mapModelFrom("CKM1", "12:34 56:78"));

  Decoded d = decode(model.value);
  EXPECT_EQ(d.head.dump(),
            R"({"from":"12:34 56:78","data":{"maps":{"a79":{"names":["tagWorld"],"x":0}},"mapAreas":{"a2":{"mapId":"a79"},"a1":{"mapId":"a79"}},)"
            R"("mapTransitions":{"t1":{"mapId":"a79","to":["t2"]}}},"en":{"m_l10n_texts":{"en":{"tagWorld":"World ✓"}}},)"
            R"("rings":[["a2",3,4],["a1",3]]})");
  // The ring of two vertices is dropped; a coordinate that isn't a number is NaN.
  const double nan = std::nan("");
  std::vector<double> want = {0, 0, 10, 0.1, 10, 1e-7, 5, 5, nan, 7, 8, nan, nan, nan, -1, -2, 3, 4.000000000000001, 5, 6};
  ASSERT_EQ(d.coords.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(d.coords[i])) << i;
    else EXPECT_EQ(d.coords[i], want[i]) << i;
  }
  EXPECT_EQ(model.value.size() % 8, 0u);
}
