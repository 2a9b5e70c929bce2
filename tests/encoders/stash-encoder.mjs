// Builds shared stash files (transfer.gst, transfer.gsh) from readable
// descriptions, scrambled the way the game writes them:
//   encodeStash({ pages: [{ items: [{ base: 'records/…/compa_aethercrystal.dbr', stack: 12, x: 0, y: 0 }] }] })
// Fields and defaults: seed (0x1f2e3d4c; 0 writes the file unscrambled),
// fileVersion 2, blockId 18, version 5, mod '', expansion 3, pages (each as
// the save encoder's stash pages: width, height, items, count, extraWords,
// length, tail), pageCount, length and endWord of block 18, tail (decoded
// bytes after the pages).
import { scrambleWriter } from './scramble.mjs';
import { PAGE, writeContainer } from './save-encoder.mjs';

export function encodeStash(d = {}) {
  const w = scrambleWriter(d.seed ?? 0x1f2e3d4c);
  const version = d.version ?? 5;
  const pages = d.pages ?? [];
  w.int(d.fileVersion ?? 2).int(d.blockId ?? 18).framed(() => {
    w.int(version).next(0).str(d.mod ?? '');
    if (version >= 5) w.byte(d.expansion ?? 3);
    w.int(d.pageCount ?? pages.length);
    for (const p of pages) writeContainer(w, p, PAGE, 0);
    if (d.tail) w.bytes(d.tail);
  }, d.length);
  w.next(d.endWord ?? 0);
  return w.done();
}
