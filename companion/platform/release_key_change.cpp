#include "platform/release_key_change.h"

#include <sstream>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "platform/release_crypto.h"

namespace platform {

namespace {
std::vector<KeyChange> readKept(const std::string& file) {
  std::vector<KeyChange> out;
  auto text = readWholeFile(file);
  if (!text.ok()) return out;
  std::istringstream words(text.value);
  KeyChange c;
  while (words >> c.from >> c.to >> c.sig) out.push_back(c);
  return out;
}

std::string shortKey(const std::string& key) { return key.substr(0, 16) + "…"; }
}  // namespace

std::string keyChangeText(const KeyChange& c) { return "cairnkeeper-key-change\n" + c.from + "\n" + c.to + "\n"; }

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
  key_ = followKeyChanges(builtIn, readKept(file_));
  if (key_ != builtIn) log.line("release key: " + shortKey(key_) + ", changed from the built-in one");
}

std::string ReleaseKey::current() const {
  std::lock_guard lock(mu_);
  return key_;
}

std::string ReleaseKey::signing(const std::vector<KeyChange>& offered, const std::function<bool(const std::string&)>& signs) {
  std::lock_guard lock(mu_);
  if (signs(key_)) return key_;
  std::vector<KeyChange> taken;
  std::string next = followKeyChanges(key_, offered, &taken);
  if (next == key_ || !signs(next)) return "";
  // Kept before it is used, so that the next start holds the new key too.
  std::vector<KeyChange> all = readKept(file_);
  all.insert(all.end(), taken.begin(), taken.end());
  std::string text;
  for (const auto& c : all) text += c.from + " " + c.to + " " + c.sig + "\n";
  if (std::string err = writeAtomic(file_, text); !err.empty()) {
    log_->line("release key change not kept: " + err);
    return "";
  }
  log_->line("release key changed: " + shortKey(key_) + " -> " + shortKey(next));
  key_ = next;
  return next;
}

}  // namespace platform
