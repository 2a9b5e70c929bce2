// The smallest endpoints: /api/ping, /api/quit, and /api/proof, by which
// this copy proves to another starting up that it is Cairnkeeper.
#include <chrono>
#include <thread>

#include "app/api.h"
#include "app/instance_proof.h"

void apiPing(const Req&, Res& res) { writeText(res, "ok"); }

void apiQuit(App& app, const Req&, Res& res) {
  writeText(res, "bye");
  // Stop a little later so that the reply leaves before the server does.
  std::thread([&app] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app.shutdown("asked to quit");
  }).detach();
}

void apiProof(App& app, const Req& req, Res& res) {
  std::string challenge = req.get_param_value("challenge");
  if (!challengeOk(challenge)) return writeError(res, 400, "bad request");
  std::string secret = instanceSecret(app.dataDir);
  if (secret.empty()) return writeError(res, 500, "no instance key");
  writeText(res, proofOf(secret, challenge));
}
