#include "app/routes.h"

#include "app/api.h"
#include "files/api.h"
#include "live/api.h"
#include "page/site.h"
#include "state/api.h"
#include "state/grave_store.h"
#include "update/api.h"

namespace {
template <class Context>
Handler with(Context& ctx, void (*h)(Context&, const Req&, Res&)) {
  return [&ctx, h](const Req& req, Res& res) { h(ctx, req, res); };
}
}  // namespace

Router routes(App& app) {
  // The paths of every save the page watches: a few kilobytes for hundreds.
  constexpr size_t kStatBody = 1u << 20;
  // A change is never larger than the state it changes.
  constexpr size_t kStateBody = 64u << 20;
  // Rows for any method are endpoints that have always answered every method alike.
  return Router({
      {kAnyMethod, "/api/info", {}, with(app, apiInfo)},
      {"POST", "/api/config", {65536, "bad request"}, with(app.settings, apiConfig)},
      {kAnyMethod, "/api/ls", {}, with(app.files, apiLs)},
      {kAnyMethod, "/api/read", {}, with(app.files, apiRead)},
      {"POST", "/api/stat", {kStatBody, "bad request"}, with(app.files, apiStat)},
      {"POST", "/api/open", {}, with(app.files, apiOpen)},
      {"GET", "/api/state", {}, with(app.state, getState)},
      {"POST", "/api/state", {kStateBody, "bad data"}, with(app.state, postState)},
      {"POST", "/api/state/change", {kStateBody, "bad data"}, with(app.state, postStateChange)},
      {"GET", "/api/backups", {}, with(app.state, getBackups)},
      {"GET", "/api/backup", {}, with(app.state, getBackup)},
      {"GET", "/api/grave-save", {}, with(app.state, getGraveSave)},
      {"PUT", "/api/grave-save", {kGraveSaveLimit, "bad data"}, with(app.state, putGraveSave)},
      {"DELETE", "/api/grave-save", {}, with(app.state, deleteGraveSave)},
      {"POST", "/api/autostart", {1024, "bad request"}, postAutostart},
      {kAnyMethod, "/api/autostart", {}, getAutostart},
      {"POST", "/api/update", {}, with(app.update, apiUpdate)},
      {kAnyMethod, "/api/gt", {}, with(app.map, apiGrimtools)},
      {kAnyMethod, "/api/where", {}, with(app.location, apiWhere)},
      {kAnyMethod, "/api/ping", {}, apiPing},
      {"POST", "/api/quit", {}, with(app, apiQuit)},
      {"GET", "/api/proof", {}, with(app, apiProof)},
      {kAnyMethod, "/", {}, with(app.site, serveSite)},
  });
}
