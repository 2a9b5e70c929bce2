// The two smallest endpoints: /api/ping and /api/quit.
#include <chrono>
#include <thread>

#include "app/api.h"

void apiPing(const Req&, Res& res) { writeText(res, "ok"); }

void apiQuit(App& app, const Req&, Res& res) {
  writeText(res, "bye");
  // Stop a little later so that the reply leaves before the server does.
  std::thread([&app] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app.shutdown("asked to quit");
  }).detach();
}
