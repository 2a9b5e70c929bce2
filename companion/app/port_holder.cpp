#include "app/port_holder.h"

#include <httplib.h>

#include "app/instance_proof.h"
#include "http/reply.h"

PortHolder whoHoldsPort(int port, const std::string& secret) {
  using namespace std::chrono_literals;
  httplib::Client cli("127.0.0.1", port);
  cli.set_connection_timeout(1s);
  cli.set_read_timeout(2s);
  cli.set_write_timeout(2s);
  httplib::Headers headers{{"X-CK", "1"}};
  std::string challenge = newChallenge();
  auto proof = cli.Get("/api/proof?challenge=" + challenge, headers);
  if (!proof) return proof.error() == httplib::Error::Connection ? PortHolder::Gone : PortHolder::Foreign;
  if (!secret.empty() && proof->status == 200 && proof->body == proofOf(secret, challenge)) return PortHolder::Proven;
  // Cairnkeeper from before the challenge answers its record: the companion's
  // mark and a version.
  auto info = cli.Get("/api/info", headers);
  if (!info || info->status != 200) return PortHolder::Foreign;
  Json record = Json::parse(info->body, nullptr, false);
  bool cairnkeeper = record.is_object() && record.contains("app") && record["app"] == true &&
                     record.contains("version") && record["version"].is_string();
  return cairnkeeper ? PortHolder::OlderCopy : PortHolder::Foreign;
}
