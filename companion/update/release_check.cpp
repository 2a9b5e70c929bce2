#include "update/release_check.h"

#include <nlohmann/json.hpp>

#include "util/text.h"
#include "update/version_order.h"
#include "platform/release_crypto.h"

namespace {
std::string field(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Result<std::string> unhex(std::string_view hex) {
  if (hex.size() % 2) return Result<std::string>::fail("odd number of hexadecimal digits");
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return Result<std::string>::fail("not hexadecimal");
    out.push_back(char(hi * 16 + lo));
  }
  return {out, ""};
}

Result<Manifest> parseManifest(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Result<Manifest>::fail("manifest is not a JSON object");
  return {{field(j, "version"), field(j, "sha256"), field(j, "file"), field(j, "sig")}, ""};
}

bool offersUpdate(const Manifest& m, std::string_view running) {
  return newer(m.version, running) && !m.file.empty() && m.file.find('/') == std::string::npos &&
         m.file.find('\\') == std::string::npos && m.file.find("..") == std::string::npos;
}

std::string signedText(const Manifest& m) {
  return "cairnkeeper-release\n" + m.version + "\n" + m.file + "\n" + lowerAscii(m.sha256) + "\n";
}

bool signedBy(std::string_view text, std::string_view sigHex, const std::string& publicKeyHex) {
  auto key = unhex(publicKeyHex);
  auto sig = unhex(sigHex);
  if (!key.ok() || !sig.ok() || key.value.size() != 65 || sig.value.size() != 64) return false;
  return platform::p256Verify(key.value, text, sig.value);
}

bool signatureValid(const Manifest& m, const std::string& publicKeyHex) {
  return signedBy(signedText(m), m.sig, publicKeyHex);
}

bool downloadAcceptable(const Manifest& m, std::string_view data) {
  return data.size() >= (1u << 20) && data.substr(0, kExecutableMagic.size()) == kExecutableMagic &&
         platform::sha256Hex(data) == lowerAscii(m.sha256);
}
