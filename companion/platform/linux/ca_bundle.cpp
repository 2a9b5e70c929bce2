#include "platform/linux/ca_bundle.h"

#include <cstdlib>

#include "fs/paths.h"

namespace platform {

std::string caBundle() {
  const char* set = std::getenv("SSL_CERT_FILE");
  if (set && *set) return "";
  for (const char* f : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                        "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem", "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"})
    if (isFile(f)) return f;
  return "";
}

}  // namespace platform
