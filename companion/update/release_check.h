#pragma once
// What makes a downloaded release acceptable: a manifest signed by the
// project's release key over the version, the file name and the file's
// SHA-256 digest, a newer version than the running one, and a file of the
// right kind whose digest matches. Pure checks; the crypto is the platform's.
#include <string>
#include <string_view>
#include <vector>

#include "platform/release_key_change.h"
#include "util/result.h"

#ifdef _WIN32
inline constexpr const char* kUpdateManifest = "version.json";
inline constexpr std::string_view kExecutableMagic = "MZ";
#else
inline constexpr const char* kUpdateManifest = "version-linux.json";
inline constexpr std::string_view kExecutableMagic = "\x7f" "ELF";
#endif

struct Manifest {
  std::string version;
  std::string sha256;  // hexadecimal, any case
  std::string file;    // a plain file name in the download folder
  std::string sig;     // ECDSA P-256 over signedText, r and s as 128 hexadecimal digits
  std::vector<platform::KeyChange> keyChanges = {};  // after a change of the release key
};

// The manifest's fields; an error when the text is not a JSON object.
Result<Manifest> parseManifest(std::string_view text);

// Newer than `running`, with a plain file name (no folder, no "..").
bool offersUpdate(const Manifest& m, std::string_view running);

// The exact bytes the release key signs.
std::string signedText(const Manifest& m);

// The signature checks against the public key (an uncompressed P-256 point,
// 130 hexadecimal digits).
bool signatureValid(const Manifest& m, const std::string& publicKeyHex);

// At least 1 MiB, starting with the executable magic, with the manifest's digest.
bool downloadAcceptable(const Manifest& m, std::string_view data);
