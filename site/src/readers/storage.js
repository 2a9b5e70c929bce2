// The Smuggler's material storage (reagents.gst for softcore characters,
// reagents.gsh for hardcore ones; game version 1.3 on): one block 20 with a
// count, then one nested block per material holding its record and how many
// are stored. The game keeps a material it has none of, with 0. A material
// that makes no sense is stepped over with a warning.
import { openSharedFile } from './shared-file.js';
import { MAX_CONTAINER_ITEMS, openNested } from './items.js';

export const GDStorage = (() => {
  const NEWEST = 1;

  function fail(msg) { throw new Error(msg); }

  function readMaterial(r, end) {
    const record = r.str();
    const count = r.int();
    if (r.pos !== end) fail('material layout mismatch');
    return { record, count };
  }

  function parse(buf) {
    const { r, end, version, mod } = openSharedFile(buf, 1, 20, NEWEST, 'not a Grim Dawn material storage file');
    const storage = { version, mod, materials: [] };
    const n = r.int();
    if (n > MAX_CONTAINER_ITEMS) fail('bad material count ' + n);
    for (let i = 0; i < n; i++) {
      const own = openNested(r, end);
      const start = r.snap();
      try {
        storage.materials.push(readMaterial(r, own));
      } catch (e) {
        r.restore(start);
        r.skipTo(own);
        (storage.warnings = storage.warnings || []).push('material ' + (i + 1) + ' not read (' + e.message + ')');
      }
      r.next();
    }
    r.skipTo(end);
    return storage;
  }

  // How many of each material are stored, by record; `items`: all of them.
  function summary(storage) {
    const held = Object.create(null);
    let items = 0;
    for (const m of storage.materials) {
      if (!m.record || !m.count) continue;
      held[m.record] = (held[m.record] || 0) + m.count;
      items += m.count;
    }
    return { materials: Object.keys(held).length, items, unread: (storage.warnings || []).length, held };
  }

  return { parse, summary };
})();
