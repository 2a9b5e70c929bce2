#pragma once
// The handlers behind the route table, one unit each.
#include "http/reply.h"

struct App;

void apiInfo(App& app, const Req& req, Res& res);
void apiConfig(App& app, const Req& req, Res& res);
void apiLs(App& app, const Req& req, Res& res);
void apiRead(App& app, const Req& req, Res& res);
void apiStat(App& app, const Req& req, Res& res);
void apiState(App& app, const Req& req, Res& res);
void apiStateChange(App& app, const Req& req, Res& res);
void apiGraveSave(App& app, const Req& req, Res& res);
void apiAutostart(App& app, const Req& req, Res& res);
void apiOpen(App& app, const Req& req, Res& res);
void apiUpdate(App& app, const Req& req, Res& res);
void apiGrimtools(App& app, const Req& req, Res& res);
void apiWhere(App& app, const Req& req, Res& res);
void apiPing(App& app, const Req& req, Res& res);
void apiQuit(App& app, const Req& req, Res& res);
void serveSite(App& app, const Req& req, Res& res);

// The info record of /api/info, also the reply of /api/config.
Json infoRecord(App& app);
