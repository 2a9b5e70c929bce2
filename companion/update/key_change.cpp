#include "update/key_change.h"

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "update/release_check.h"

namespace {
nlohmann::json toJson(const std::vector<KeyChange>& changes) {
  auto list = nlohmann::json::array();
  for (const auto& c : changes) list.push_back({{"from", c.from}, {"to", c.to}, {"sig", c.sig}});
  return nlohmann::json{{"keyChanges", list}};
}
}  // namespace

std::string keyChangeText(const KeyChange& c) { return "cairnkeeper-key-change\n" + c.from + "\n" + c.to + "\n"; }

std::vector<KeyChange> parseKeyChanges(std::string_view json) {
  std::vector<KeyChange> out;
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return out;
  auto list = j.find("keyChanges");
  if (list == j.end() || !list->is_array()) return out;
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    auto text = [&](const char* k) { return e.contains(k) && e[k].is_string() ? e[k].get<std::string>() : std::string(); };
    KeyChange c{text("from"), text("to"), text("sig")};
    if (!c.from.empty() && !c.to.empty() && !c.sig.empty()) out.push_back(std::move(c));
  }
  return out;
}

std::string followKeyChanges(std::string key, const std::vector<KeyChange>& changes, std::vector<KeyChange>* taken) {
  for (const auto& c : changes) {
    if (c.from != key || c.to == key || !signedBy(keyChangeText(c), c.sig, key)) continue;
    key = c.to;
    if (taken) taken->push_back(c);
  }
  return key;
}

void loadReleaseKey(App& app) {
  auto kept = readWholeFile(joinPath(app.dataDir, kReleaseKeysFile));
  if (!kept.ok()) return;
  std::string key = followKeyChanges(app.releaseKey, parseKeyChanges(kept.value));
  if (key != app.releaseKey) app.log.line("release key: " + key.substr(0, 16) + "…, changed from the built-in one");
  app.releaseKey = key;
}

std::string signingKey(App& app, std::string_view manifestText, const std::function<bool(const std::string&)>& signs) {
  if (signs(app.releaseKey)) return app.releaseKey;
  std::vector<KeyChange> taken;
  std::string next = followKeyChanges(app.releaseKey, parseKeyChanges(manifestText), &taken);
  if (next == app.releaseKey || !signs(next)) return "";
  // Kept before it is used, so that the next start holds the new key too.
  std::string path = joinPath(app.dataDir, kReleaseKeysFile);
  std::vector<KeyChange> all;
  if (auto kept = readWholeFile(path); kept.ok()) all = parseKeyChanges(kept.value);
  all.insert(all.end(), taken.begin(), taken.end());
  if (std::string err = writeAtomic(path, toJson(all).dump(2) + "\n"); !err.empty()) {
    app.log.line("release key change not kept: " + err);
    return "";
  }
  app.log.line("release key changed: " + app.releaseKey.substr(0, 16) + "… -> " + next.substr(0, 16) + "…");
  app.releaseKey = next;
  return next;
}
