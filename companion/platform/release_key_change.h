#pragma once
// Replacing the release key. A key change is a statement that the key `from`
// hands over to the key `to`, signed by `from`. The release after a change
// is signed with the new key, and every manifest from then on carries the
// statements ("keyChanges"), so that a copy still holding the old key can
// follow them: it takes the new key once, keeps the statements in its data
// folder ("release-keys") and from then on holds only the new key.
// Shared by the self-update and the page refresh, beside the signature check.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/log.h"

namespace platform {

inline constexpr const char* kReleaseKeysFile = "release-keys";

struct KeyChange {
  std::string from;  // public keys as uncompressed P-256 points, 130 hexadecimal digits
  std::string to;
  std::string sig;   // ECDSA P-256 by `from` over keyChangeText, r and s as 128 hexadecimal digits
};

// The exact bytes the old key signs.
std::string keyChangeText(const KeyChange& c);

// The statements in the "keyChanges" list of a parsed JSON manifest; none when
// there is no such list. Entries that aren't three texts are left out. A
// template, so that only the manifests' readers bring in the JSON library.
template <class Json>
std::vector<KeyChange> keyChangesOf(const Json& manifest) {
  std::vector<KeyChange> out;
  auto list = manifest.find("keyChanges");
  if (list == manifest.end() || !list->is_array()) return out;
  for (const auto& e : *list) {
    auto text = [&](const char* k) { return e.is_object() && e.contains(k) && e[k].is_string() ? e[k].template get<std::string>() : ""; };
    KeyChange c{text("from"), text("to"), text("sig")};
    if (!c.from.empty() && !c.to.empty() && !c.sig.empty()) out.push_back(std::move(c));
  }
  return out;
}

// The key that `key` leads to through `changes`: each change, in order, is
// taken when it starts from the key reached so far, names another key and is
// signed by the key reached so far. The changes taken go to `taken`.
std::string followKeyChanges(std::string key, const std::vector<KeyChange>& changes,
                             std::vector<KeyChange>* taken = nullptr);

// The release key in force: the built-in one, moved along the changes kept in
// the data folder (one change a line: from, to and signature, a space apart)
// and those a signed manifest brings.
class ReleaseKey {
 public:
  // At start: the built-in key (or the one a test gives) and the data folder.
  void start(const std::string& builtIn, const std::string& dataDir, Log& log);
  std::string current() const;
  // The key that signs a manifest, as `signs` tells: the current key, or the
  // key the manifest's key changes (`offered`) lead to from it, which is then
  // kept and current from then on. "" when neither signs it.
  std::string signing(const std::vector<KeyChange>& offered, const std::function<bool(const std::string&)>& signs);

 private:
  mutable std::mutex mu_;
  std::string key_;
  std::string file_;
  Log* log_ = nullptr;
};

}  // namespace platform
