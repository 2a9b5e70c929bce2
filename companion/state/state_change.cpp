#include "state/state_change.h"

#include <nlohmann/json.hpp>

#include "state/state_parts.h"
#include "state/state_store.h"

namespace {
using Json = nlohmann::json;

bool idOk(const Json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>().size() <= kRecordIdMax; }
}  // namespace

Result<StateChange> parseChange(std::string_view body) {
  auto bad = Result<StateChange>::fail("bad data");
  if (!acceptableState(body)) return bad;
  Json v = Json::parse(body, nullptr, false);
  if (!v.is_object()) return bad;
  for (auto& [key, _] : v.items())
    if (key != "base" && key != "put" && key != "remove" && key != "rest") return bad;
  StateChange c;
  const Json* base = v.contains("base") ? &v["base"] : nullptr;
  if (!base || !base->is_number_integer() || base->get<int64_t>() < 0) return bad;
  c.base = base->get<int64_t>();

  if (v.contains("put")) {
    auto texts = arrayValues(*memberText(body, "put"));
    if (!texts || !v["put"].is_array()) return bad;
    const Json& puts = v["put"];
    for (size_t i = 0; i < puts.size(); i++) {
      if (!puts[i].is_object() || !puts[i].contains("id") || !idOk(puts[i]["id"])) return bad;
      c.put.push_back({puts[i]["id"].get<std::string>(), std::string((*texts)[i])});
    }
  }
  if (v.contains("remove")) {
    if (!v["remove"].is_array()) return bad;
    for (const Json& id : v["remove"]) {
      if (!idOk(id)) return bad;
      c.remove.push_back(id.get<std::string>());
    }
  }
  if (v.contains("rest")) {
    if (!v["rest"].is_object() || v["rest"].contains("chars")) return bad;
    c.rest = std::string(*memberText(body, "rest"));
  }
  return {std::move(c), ""};
}
