#include "platform/release_crypto.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace platform {

namespace {
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

void freeBn(BIGNUM* b) { BN_free(b); }

// The P-256 public key from its uncompressed point.
Owned<EVP_PKEY, EVP_PKEY_free> publicKey(std::string_view point) {
  Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> bld(OSSL_PARAM_BLD_new());
  if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
      !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()))
    return nullptr;
  Owned<OSSL_PARAM, OSSL_PARAM_free> params(OSSL_PARAM_BLD_to_param(bld.get()));
  Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
    return nullptr;
  return Owned<EVP_PKEY, EVP_PKEY_free>(key);
}

// r and s as the DER structure OpenSSL verifies.
std::string derSignature(std::string_view rs) {
  Owned<ECDSA_SIG, ECDSA_SIG_free> sig(ECDSA_SIG_new());
  auto bytes = [](std::string_view b) {
    return BN_bin2bn(reinterpret_cast<const unsigned char*>(b.data()), int(b.size()), nullptr);
  };
  BIGNUM* r = bytes(rs.substr(0, 32));
  BIGNUM* s = bytes(rs.substr(32, 32));
  if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
    freeBn(r);
    freeBn(s);
    return "";
  }
  unsigned char* der = nullptr;
  int n = i2d_ECDSA_SIG(sig.get(), &der);
  if (n <= 0) return "";
  std::string out(reinterpret_cast<char*>(der), size_t(n));
  OPENSSL_free(der);
  return out;
}
}  // namespace

std::string sha256Hex(std::string_view data) {
  unsigned char md[32];
  unsigned int n = 0;
  if (!EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr)) return "";
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < n; i++) {
    hex.push_back(digits[md[i] >> 4]);
    hex.push_back(digits[md[i] & 15]);
  }
  return hex;
}

bool p256Verify(std::string_view point, std::string_view message, std::string_view sig) {
  if (sig.size() != 64) return false;
  auto key = publicKey(point);
  std::string der = derSignature(sig);
  Owned<EVP_MD_CTX, EVP_MD_CTX_free> md(EVP_MD_CTX_new());
  if (!key || der.empty() || !md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) <= 0)
    return false;
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace platform
