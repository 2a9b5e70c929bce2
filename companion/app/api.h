#pragma once
// The endpoints about the companion itself: /api/info, /api/ping, /api/quit,
// and /api/proof, by which it proves to a copy starting up that it is Cairnkeeper.
#include "app/app.h"
#include "http/reply.h"

// The info record of /api/info, also the reply of /api/config.
Json infoRecord(App& app);

void apiInfo(App& app, const Req& req, Res& res);
void apiPing(const Req& req, Res& res);
void apiQuit(App& app, const Req& req, Res& res);
void apiProof(App& app, const Req& req, Res& res);
