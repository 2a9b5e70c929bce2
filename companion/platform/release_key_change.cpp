#include "platform/release_key_change.h"

#include <nlohmann/json.hpp>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "platform/release_crypto.h"

namespace platform {

namespace {
std::string toJson(const std::vector<KeyChange>& changes) {
  auto list = nlohmann::json::array();
  for (const auto& c : changes) list.push_back({{"from", c.from}, {"to", c.to}, {"sig", c.sig}});
  return nlohmann::json{{"keyChanges", list}}.dump(2) + "\n";
}

std::string shortKey(const std::string& key) { return key.substr(0, 16) + "…"; }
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

void ReleaseKey::start(const std::string& builtIn, const std::string& dataDir, Log& log) {
  std::lock_guard lock(mu_);
  log_ = &log;
  file_ = joinPath(dataDir, kReleaseKeysFile);
  key_ = builtIn;
  if (auto kept = readWholeFile(file_); kept.ok()) key_ = followKeyChanges(builtIn, parseKeyChanges(kept.value));
  if (key_ != builtIn) log.line("release key: " + shortKey(key_) + ", changed from the built-in one");
}

std::string ReleaseKey::current() const {
  std::lock_guard lock(mu_);
  return key_;
}

std::string ReleaseKey::signing(std::string_view manifestText, const std::function<bool(const std::string&)>& signs) {
  std::lock_guard lock(mu_);
  if (signs(key_)) return key_;
  std::vector<KeyChange> taken;
  std::string next = followKeyChanges(key_, parseKeyChanges(manifestText), &taken);
  if (next == key_ || !signs(next)) return "";
  // Kept before it is used, so that the next start holds the new key too.
  std::vector<KeyChange> all;
  if (auto kept = readWholeFile(file_); kept.ok()) all = parseKeyChanges(kept.value);
  all.insert(all.end(), taken.begin(), taken.end());
  if (std::string err = writeAtomic(file_, toJson(all)); !err.empty()) {
    log_->line("release key change not kept: " + err);
    return "";
  }
  log_->line("release key changed: " + shortKey(key_) + " -> " + shortKey(next));
  key_ = next;
  return next;
}

}  // namespace platform
