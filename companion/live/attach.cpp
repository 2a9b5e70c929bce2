#include "live/attach.h"

#include "util/text.h"
#include "live/layout_cache.h"

Result<gdProc> attachGD(const GameFinder& find, Log& log) {
  using R = Result<gdProc>;
  auto found = find();
  if (!found.ok()) return R::fail(found.err);
  FoundGame& g = found.value;
  if (g.game == 0 || g.engine == 0) return R::fail("Grim Dawn is still starting");
  auto lay = learnLayoutCached(g.gamePath, g.enginePath, g.game, g.engine);
  if (!lay.ok()) return R::fail(lay.err);
  log.line(format("live location: attached to Grim Dawn (pid %u), layout %s", g.pid, layoutText(lay.value).c_str()));
  return {gdProc{g.pid, std::move(g.memory), g.game, g.engine, lay.value}, ""};
}
