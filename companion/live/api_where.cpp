// GET /api/where: where the player is now; with a non-empty "debug", also the
// learned layout and the trail of what was read.
#include "app/app.h"
#include "http/handlers.h"

void apiWhere(App& app, const Req& req, Res& res) {
  if (!req.get_param_value("debug").empty())
    writeJSONText(res, debugJSON(app.location.whereDebug()));
  else
    writeJSONText(res, whereJSON(app.location.whereNow()));
}
