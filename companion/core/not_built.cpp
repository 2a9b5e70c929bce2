// Routes whose features are not built yet answer as an unknown path does.
#include "core/handlers.h"

namespace {
void notBuilt(Res& res) { writeError(res, 404, "404 page not found"); }
}  // namespace

void apiAutostart(App&, const Req&, Res& res) { notBuilt(res); }

void apiUpdate(App&, const Req&, Res& res) { notBuilt(res); }
