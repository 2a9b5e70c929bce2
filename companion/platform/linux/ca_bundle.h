#pragma once
#include <string>

namespace platform {

// The system's bundle of trusted certificates. OpenSSL is linked into the
// program with the build system's idea of where they live, and distributions
// differ (Debian, Arch and SteamOS; Fedora; openSUSE). Empty when
// SSL_CERT_FILE names one or none of the usual files exists: OpenSSL's own
// default then applies.
std::string caBundle();

}  // namespace platform
