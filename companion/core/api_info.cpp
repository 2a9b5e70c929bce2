#include "core/app.h"
#include "core/handlers.h"

Json infoRecord(App& app) {
  Config cfg = app.config.get();
  Json info = Json::object();
  info["app"] = true;
  info["autostart"] = false;
  info["dataDir"] = app.dataDir;
  info["game"] = {{"custom", !cfg.GameDir.empty()}, {"found", false}, {"path", ""}};
  info["roots"] = Json::array();
  info["saveRoot"] = cfg.SaveRoot;
  info["siteFrom"] = app.siteFrom();
  if (!app.updatedFrom.empty()) info["updatedFrom"] = app.updatedFrom;
  info["version"] = kVersion;
  return info;
}

void apiInfo(App& app, const Req&, Res& res) { writeJSON(res, infoRecord(app)); }
