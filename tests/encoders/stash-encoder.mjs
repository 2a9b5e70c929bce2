// Builds the game's account-wide files from readable descriptions, scrambled
// the way the game writes them: each is a file version word, then one block
// whose body opens with its version, the raw key word and the mod name.
//
// Shared stashes (transfer.gst, transfer.gsh), block 18:
//   encodeStash({ version: 11, pages: [{ name: 'Crystals', items: [{ base: 'records/…/compa_aethercrystal.dbr', stack: 12 }] }] })
// Fields and defaults: seed (0x1f2e3d4c; 0 writes the file unscrambled),
// fileVersion 2, blockId 18, version 5 (11: the current game's tabs and
// items), mod '', expansion 3, pages (each as the save encoder's stash tabs:
// width, height, items, count, extraWords, name, symbol, length, tail),
// pageCount, length and endWord of block 18, tail (decoded bytes after the
// pages).
//
// Material storage (reagents.gst, reagents.gsh; game version 1.3), block 20:
//   encodeStorage({ materials: [{ record: 'records/…/compa_aethercrystal.dbr', count: 120 }] })
// Fields and defaults: seed, fileVersion 1, blockId 20, version 1, mod '',
// materials (each a nested block 0: the record, the count; `length` and
// `tail` for damaged ones), count, length and endWord of block 20.
import { scrambleWriter } from './scramble.mjs';
import { PAGE, writeContainer } from './save-encoder.mjs';

function writeShared(d, defaults, body) {
  const w = scrambleWriter(d.seed ?? 0x1f2e3d4c);
  const version = d.version ?? defaults.version;
  w.int(d.fileVersion ?? defaults.fileVersion).int(d.blockId ?? defaults.blockId).framed(() => {
    w.int(version).next(0).str(d.mod ?? '');
    body(w, version);
    if (d.tail) w.bytes(d.tail);
  }, d.length);
  w.next(d.endWord ?? 0);
  return w.done();
}

export function encodeStash(d = {}) {
  return writeShared(d, { fileVersion: 2, blockId: 18, version: 5 }, (w, version) => {
    const pages = d.pages ?? [];
    if (version >= 5) w.byte(d.expansion ?? 3);
    w.int(d.pageCount ?? pages.length);
    for (const p of pages) writeContainer(w, p, PAGE, version);
  });
}

export function encodeStorage(d = {}) {
  return writeShared(d, { fileVersion: 1, blockId: 20, version: 1 }, (w) => {
    const materials = d.materials ?? [];
    w.int(d.count ?? materials.length);
    for (const m of materials) {
      w.int(0).framed(() => {
        w.str(m.record).int(m.count);
        if (m.tail) w.bytes(m.tail);
      }, m.length);
      w.next(0);
    }
  });
}
