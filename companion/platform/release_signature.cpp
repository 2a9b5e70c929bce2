#include "platform/release_crypto.h"

#include "util/hex.h"

namespace platform {

bool signedBy(std::string_view text, std::string_view sigHex, const std::string& publicKeyHex) {
  auto key = unhex(publicKeyHex);
  auto sig = unhex(sigHex);
  if (!key.ok() || !sig.ok() || key.value.size() != 65 || sig.value.size() != 64) return false;
  return platform::p256Verify(key.value, text, sig.value);
}

}  // namespace platform
