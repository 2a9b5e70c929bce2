// GET /api/where: where the player is now; with a non-empty "debug", also the
// learned layout and the trail of what was read.
#include "live/api.h"

void apiWhere(LiveLocation& location, const Req& req, Res& res) {
  if (!req.get_param_value("debug").empty())
    writeJSONText(res, debugJSON(location.whereDebug()));
  else
    writeJSONText(res, whereJSON(location.whereNow()));
}
