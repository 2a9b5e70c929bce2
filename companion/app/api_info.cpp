#include "app/api.h"
#include "platform/install.h"
#include "platform/platform.h"
#include "util/version.h"

Json infoRecord(App& app) {
  // Looked for afresh: the page asks rarely, and wants to see what is there now.
  std::vector<Root> roots = app.roots.saves.fresh();
  Config cfg = app.config.get();
  auto active = activeRoot(roots, cfg.SaveRoot);
  GameDir game = app.roots.game.fresh();

  Json info = Json::object();
  if (active) info["active"] = active->ID;
  info["app"] = true;
  info["autostart"] = platform::autostartEnabled();
  info["dataDir"] = app.dataDir;
  info["game"] = {{"custom", !cfg.GameDir.empty()}, {"found", game.found}, {"path", game.path}};
  info["os"] = platform::osName();
  info["roots"] = Json::array();
  for (const auto& r : roots) info["roots"].push_back(rootJson(r));
  if (roots.empty()) info["looked"] = saveFoldersLooked(cfg.SaveDir);
  info["saveDir"] = cfg.SaveDir;
  if (DroppedFolder d = app.config.droppedSaveDir(); !d.path.empty())
    info["saveDirDropped"] = {{"path", d.path}, {"reason", d.reason}};
  info["saveRoot"] = cfg.SaveRoot;
  info["siteFrom"] = app.site.from();
  if (!app.updatedFrom.empty()) info["updatedFrom"] = app.updatedFrom;
  info["version"] = kVersion;
  return info;
}

void apiInfo(App& app, const Req&, Res& res) { writeJSON(res, infoRecord(app)); }
