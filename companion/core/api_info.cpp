#include "core/app.h"
#include "core/game_dir.h"
#include "core/handlers.h"
#include "core/save_roots.h"
#include "platform/install.h"

Json infoRecord(App& app) {
  std::vector<Root> roots = saveRoots(app.patterns.saveSkip);
  auto active = activeRoot(roots, app.config);
  GameDir game = gameDir(app.config);
  Config cfg = app.config.get();

  Json info = Json::object();
  if (active) info["active"] = active->ID;
  info["app"] = true;
  info["autostart"] = platform::autostartEnabled();
  info["dataDir"] = app.dataDir;
  info["game"] = {{"custom", !cfg.GameDir.empty()}, {"found", game.found}, {"path", game.path}};
#ifdef _WIN32
  info["os"] = "windows";
#else
  info["os"] = "linux";
#endif
  info["roots"] = Json::array();
  for (const auto& r : roots) info["roots"].push_back(rootJson(r));
  info["saveRoot"] = cfg.SaveRoot;
  info["siteFrom"] = app.siteFrom();
  if (!app.updatedFrom.empty()) info["updatedFrom"] = app.updatedFrom;
  info["version"] = kVersion;
  return info;
}

void apiInfo(App& app, const Req&, Res& res) { writeJSON(res, infoRecord(app)); }
