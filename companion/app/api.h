#pragma once
// The endpoints about the companion itself: /api/info, /api/ping, /api/quit.
#include "app/app.h"
#include "http/reply.h"

// The info record of /api/info, also the reply of /api/config.
Json infoRecord(App& app);

void apiInfo(App& app, const Req& req, Res& res);
void apiPing(const Req& req, Res& res);
void apiQuit(App& app, const Req& req, Res& res);
