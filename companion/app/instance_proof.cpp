#include "app/instance_proof.h"

#include <random>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "platform/release_crypto.h"
#include "util/hex.h"
#include "util/text.h"

namespace {
constexpr size_t kSecretDigits = 64;

bool hexDigits(const std::string& s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string randomHex(size_t digits) {
  std::random_device rd;
  std::string out;
  while (out.size() < digits) out += format("%08x", unsigned(rd()));
  return out.substr(0, digits);
}
}  // namespace

std::string instanceSecret(const std::string& dataDir) {
  std::string file = joinPath(dataDir, "instance.key");
  if (auto kept = readWholeFile(file); kept.ok() && hexDigits(kept.value, kSecretDigits)) return kept.value;
  std::string made = randomHex(kSecretDigits);
  if (!writeAtomic(file, made, true).empty()) return "";
  // Two copies starting at once may both make one: the one on disk counts.
  auto kept = readWholeFile(file);
  return kept.ok() && hexDigits(kept.value, kSecretDigits) ? kept.value : "";
}

std::string newChallenge() { return randomHex(32); }

bool challengeOk(const std::string& challenge) { return hexDigits(challenge, 32); }

// RFC 2104 over SHA-256: a key shorter than the 64-byte block, padded with zeros.
std::string proofOf(const std::string& secret, const std::string& challenge) {
  std::string key = unhex(secret).value;
  key.resize(64, '\0');
  std::string inner(64, '\0'), outer(64, '\0');
  for (size_t i = 0; i < 64; i++) {
    inner[i] = char(key[i] ^ 0x36);
    outer[i] = char(key[i] ^ 0x5c);
  }
  std::string innerDigest = unhex(platform::sha256Hex(inner + challenge)).value;
  return platform::sha256Hex(outer + innerDigest);
}
