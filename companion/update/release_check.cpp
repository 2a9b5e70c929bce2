#include "update/release_check.h"

#include <nlohmann/json.hpp>

#include "util/text.h"
#include "util/version_order.h"
#include "platform/release_crypto.h"

namespace {
std::string field(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
}  // namespace

Result<Manifest> parseManifest(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Result<Manifest>::fail("manifest is not a JSON object");
  return {{field(j, "version"), field(j, "sha256"), field(j, "file"), field(j, "sig"), platform::keyChangesOf(j)}, ""};
}

bool offersUpdate(const Manifest& m, std::string_view running) {
  return newer(m.version, running) && !m.file.empty() && m.file.find('/') == std::string::npos &&
         m.file.find('\\') == std::string::npos && m.file.find("..") == std::string::npos;
}

std::string signedText(const Manifest& m) {
  return "cairnkeeper-release\n" + m.version + "\n" + m.file + "\n" + lowerAscii(m.sha256) + "\n";
}

bool signatureValid(const Manifest& m, const std::string& publicKeyHex) {
  return platform::signedBy(signedText(m), m.sig, publicKeyHex);
}

bool downloadAcceptable(const Manifest& m, std::string_view data) {
  return data.size() >= (1u << 20) && data.substr(0, kExecutableMagic.size()) == kExecutableMagic &&
         platform::sha256Hex(data) == lowerAscii(m.sha256);
}
