#pragma once
// The page's manifest, "site.json" beside the page on the web site: the
// page's version and the name and SHA-256 digest of each of its files,
// signed by the release key like a program release. A downloaded page is
// taken only when it and every asset it uses match a manifest that checks.
// Pure checks; the crypto is the platform's.
#include <string>
#include <string_view>
#include <vector>

#include "platform/release_key_change.h"
#include "util/result.h"

inline constexpr const char* kSiteManifest = "site.json";

struct ListedFile {
  std::string name;    // relative to the page: "index.html", "assets/logo.webp"
  std::string sha256;  // hexadecimal, any case
};

struct SiteManifest {
  std::string version;
  std::vector<ListedFile> files;
  std::string sig;  // ECDSA P-256 over siteSignedText, r and s as 128 hexadecimal digits
  std::vector<platform::KeyChange> keyChanges = {};  // after a change of the release key
};

// The manifest's fields; an error when it is not a JSON object with a list of
// files, each a plain relative name and a 64-digit digest.
Result<SiteManifest> parseSiteManifest(std::string_view text);

// The exact bytes the release key signs: the version and each file, in order.
std::string siteSignedText(const SiteManifest& m);

// Why the manifest can't be taken ("" when it can): not signed by the key, or
// a version older than `oldest` (the copy in use).
std::string siteManifestProblem(const SiteManifest& m, const std::string& publicKeyHex, std::string_view oldest);

// Why `bytes` can't stand for the file `name` ("" when they can): not listed,
// or another digest.
std::string siteFileProblem(const SiteManifest& m, const std::string& name, std::string_view bytes);
