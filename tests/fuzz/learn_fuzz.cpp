// Damaged module files: the parser and the learner answer with one of their
// texts and never read outside the file (AddressSanitizer watches).
//
// Input: a first byte of flags, then either a whole game.dll (flag 4) or
// three-byte edits (16-bit offset, value) applied to the valid test modules,
// so most runs reach deep into the export table and the learned code.
#include <cstddef>
#include <cstdint>

#include "allowed.h"
#include "live/learn_layout.h"
#include "live/modules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const testpe::GameModules modules = testpe::makeModules(testpe::sampleLayout());
  static const Bytes game = modules.game.write(), engine = modules.engine.write();
  if (size < 1) return 0;
  std::uint8_t flags = data[0];
  Bytes g = game, e = engine;
  if (flags & 4) {
    g.assign(data + 1, data + size);
  } else {
    Bytes& target = flags & 1 ? e : g;
    for (std::size_t i = 1; i + 3 <= size; i += 3) target[(data[i] | data[i + 1] << 8) % target.size()] = data[i + 2];
    if (flags & 2) target.resize(target.size() - data[size - 1] * 16u);  // cut the file short
  }
  auto gp = parsePE(std::move(g));
  auto ep = parsePE(std::move(e));
  for (const auto* r : {&gp, &ep}) require(oneOf(r->err, {"not a PE file", "no exports"}, {"damaged module file ("}));
  if (!gp.ok() || !ep.ok()) return 0;
  auto l = learnFrom(gp.value, ep.value, 0x140000000, 0x180000000);
  require(oneOf(l.err, {}, {"this Grim Dawn version isn't supported yet ("}));
  return 0;
}
