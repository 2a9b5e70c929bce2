#include "page/site_manifest.h"

#include <nlohmann/json.hpp>

#include "util/hex.h"
#include "util/text.h"
#include "util/version_order.h"
#include "platform/release_crypto.h"

namespace {
// Letters, digits and "_./-" only, never ".." or a leading "/": a name stays
// inside the site folder and can't break a line of the signed text.
bool plainName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '/' || c == '-'))
      return false;
  return true;
}

bool digest(std::string_view hex) { return hex.size() == 64 && unhex(hex).ok(); }

std::string text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
}  // namespace

Result<SiteManifest> parseSiteManifest(std::string_view body) {
  auto fail = [](const std::string& why) { return Result<SiteManifest>::fail(std::string(kSiteManifest) + ": " + why); };
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto files = j.find("files");
  if (files == j.end() || !files->is_array()) return fail("no list of files");
  SiteManifest m{text(j, "version"), {}, text(j, "sig"), platform::keyChangesOf(j)};
  for (const auto& f : *files) {
    if (!f.is_object()) return fail("a file that is not an object");
    ListedFile file{text(f, "name"), text(f, "sha256")};
    if (!plainName(file.name) || !digest(file.sha256)) return fail("a file with a bad name or digest");
    m.files.push_back(std::move(file));
  }
  return {std::move(m), ""};
}

std::string siteSignedText(const SiteManifest& m) {
  std::string out = "cairnkeeper-site\n" + m.version + "\n";
  for (const auto& f : m.files) out += f.name + " " + lowerAscii(f.sha256) + "\n";
  return out;
}

std::string siteManifestProblem(const SiteManifest& m, const std::string& publicKeyHex, std::string_view oldest) {
  if (!platform::signedBy(siteSignedText(m), m.sig, publicKeyHex))
    return std::string(kSiteManifest) + ": not signed by the release key";
  if (newer(oldest, m.version))
    return format("%s: version %s is older than %s", kSiteManifest, m.version.c_str(), std::string(oldest).c_str());
  return "";
}

std::string siteFileProblem(const SiteManifest& m, const std::string& name, std::string_view bytes) {
  for (const auto& f : m.files)
    if (f.name == name) return platform::sha256Hex(bytes) == lowerAscii(f.sha256) ? "" : name + ": checksum mismatch";
  return name + ": not in " + kSiteManifest;
}
