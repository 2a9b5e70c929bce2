#pragma once
// The two cryptographic checks of an update, from the system's own library:
// OpenSSL on Linux, BCrypt on Windows.
#include <string>
#include <string_view>

namespace platform {

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view data);

// Whether `sig` (r and s, 32 bytes each) is an ECDSA signature over the
// SHA-256 of `message` by the P-256 key `point` (0x04, x, y: 65 bytes).
bool p256Verify(std::string_view point, std::string_view message, std::string_view sig);

// Whether `sigHex` (r and s, 128 hexadecimal digits) signs `text` with the
// key `publicKeyHex` (130 hexadecimal digits); the one check behind every
// signed download, the same on every system.
bool signedBy(std::string_view text, std::string_view sigHex, const std::string& publicKeyHex);

}  // namespace platform
