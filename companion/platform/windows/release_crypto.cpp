#include "platform/release_crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
struct Algorithm {
  BCRYPT_ALG_HANDLE h = nullptr;
  explicit Algorithm(const wchar_t* id) {
    if (BCryptOpenAlgorithmProvider(&h, id, nullptr, 0) != 0) h = nullptr;
  }
  ~Algorithm() {
    if (h) BCryptCloseAlgorithmProvider(h, 0);
  }
};

// SHA-256 of the data; empty on failure.
std::vector<unsigned char> sha256(std::string_view data) {
  Algorithm alg(BCRYPT_SHA256_ALGORITHM);
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<unsigned char> md(32);
  if (!alg.h || BCryptCreateHash(alg.h, &hash, nullptr, 0, nullptr, 0, 0) != 0) return {};
  bool ok = true;
  for (size_t done = 0; ok && done < data.size();) {
    ULONG chunk = ULONG(std::min<size_t>(data.size() - done, 1u << 30));
    ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data() + done)), chunk, 0) == 0;
    done += chunk;
  }
  ok = ok && BCryptFinishHash(hash, md.data(), ULONG(md.size()), 0) == 0;
  BCryptDestroyHash(hash);
  return ok ? md : std::vector<unsigned char>{};
}
}  // namespace

std::string sha256Hex(std::string_view data) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : sha256(data)) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

bool p256Verify(std::string_view point, std::string_view message, std::string_view sig) {
  if (point.size() != 65 || point[0] != 4 || sig.size() != 64) return false;
  auto md = sha256(message);
  Algorithm alg(BCRYPT_ECDSA_P256_ALGORITHM);
  if (md.empty() || !alg.h) return false;
  // The public key blob: a header, then x and y.
  std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
  auto* head = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  head->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  head->cbKey = 32;
  std::copy(point.begin() + 1, point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_KEY_HANDLE key = nullptr;
  if (BCryptImportKeyPair(alg.h, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key, blob.data(), ULONG(blob.size()), 0) != 0)
    return false;
  std::string s(sig);
  NTSTATUS st = BCryptVerifySignature(key, nullptr, md.data(), ULONG(md.size()),
                                      reinterpret_cast<PUCHAR>(s.data()), ULONG(s.size()), 0);
  BCryptDestroyKey(key);
  return st == 0;
}

}  // namespace platform
