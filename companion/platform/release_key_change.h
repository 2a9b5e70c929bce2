#pragma once
// Replacing the release key. A key change is a statement that the key `from`
// hands over to the key `to`, signed by `from`. The release after a change
// is signed with the new key, and every manifest from then on carries the
// statements ("keyChanges"), so that a copy still holding the old key can
// follow them: it takes the new key once, keeps the statements in its data
// folder ("release-keys.json") and from then on holds only the new key.
// Shared by the self-update and the page refresh, beside the signature check.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/log.h"

namespace platform {

inline constexpr const char* kReleaseKeysFile = "release-keys.json";

struct KeyChange {
  std::string from;  // public keys as uncompressed P-256 points, 130 hexadecimal digits
  std::string to;
  std::string sig;   // ECDSA P-256 by `from` over keyChangeText, r and s as 128 hexadecimal digits
};

// The exact bytes the old key signs.
std::string keyChangeText(const KeyChange& c);

// The statements in the "keyChanges" list of a JSON object (a manifest, or the
// kept file); none when there is no such list. Entries that aren't three
// texts are left out.
std::vector<KeyChange> parseKeyChanges(std::string_view json);

// The key that `key` leads to through `changes`: each change, in order, is
// taken when it starts from the key reached so far, names another key and is
// signed by the key reached so far. The changes taken go to `taken`.
std::string followKeyChanges(std::string key, const std::vector<KeyChange>& changes,
                             std::vector<KeyChange>* taken = nullptr);

// The release key in force: the built-in one, moved along the changes kept in
// the data folder and those a signed manifest brings.
class ReleaseKey {
 public:
  // At start: the built-in key (or the one a test gives) and the data folder.
  void start(const std::string& builtIn, const std::string& dataDir, Log& log);
  std::string current() const;
  // The key that signs a manifest, as `signs` tells: the current key, or the
  // key the manifest's own key changes lead to from it, which is then kept
  // and current from then on. "" when neither signs it.
  std::string signing(std::string_view manifestText, const std::function<bool(const std::string&)>& signs);

 private:
  mutable std::mutex mu_;
  std::string key_;
  std::string file_;
  Log* log_ = nullptr;
};

}  // namespace platform
