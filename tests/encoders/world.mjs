// Builds the game's world files from readable descriptions:
//   world001.map: { levels: [{ file, x, z }], before: n } — `before` sections
//     of another type come ahead of the level table;
//   map.fow: { regions: [{ name, cells }] } — cells a list of 324 values (or
//     null for a region without cells), newest-loaded region first. The stated
//     size runs `short` bytes past what the stream decodes to, as the game's do.
import { lz4Compress } from './lz4.mjs';
import { concat } from './arc.mjs';

const utf8 = new TextEncoder();

function writer() {
  const chunks = [];
  const w = {
    u32(v) {
      const b = new Uint8Array(4);
      new DataView(b.buffer).setUint32(0, v >>> 0, true);
      chunks.push(b);
      return w;
    },
    bytes(b) {
      chunks.push(b instanceof Uint8Array ? b : Uint8Array.from(b));
      return w;
    },
    str(s) {
      const b = utf8.encode(s);
      return w.u32(b.length).bytes(b);
    },
    done: () => concat(chunks),
  };
  return w;
}

export function encodeWorldMap({ levels, before = 1 }) {
  const table = writer().u32(levels.length);
  for (const l of levels) {
    const head = new Uint8Array(52);
    new DataView(head.buffer).setInt32(24, l.x, true);
    new DataView(head.buffer).setInt32(32, l.z, true);
    table.bytes(head).str('').str('Region').str('').str(l.file).bytes(new Uint8Array(8));
  }
  const body = table.done();
  const w = writer().bytes(new Uint8Array(8));
  for (let i = 0; i < before; i++) w.u32(5).u32(3).bytes([1, 2, 3]);
  return w.u32(1).u32(body.length).bytes(body).u32(7).u32(0).done();
}

export function encodeFow({ regions, short = 3 }) {
  const w = writer().bytes(new Uint8Array(8)).u32(regions.length);
  for (const r of regions) {
    w.str(r.name);
    if (!r.cells) {
      w.u32(0);
      continue;
    }
    const head = new Uint8Array(16);
    new DataView(head.buffer).setUint32(8, r.cells.length, true);
    w.u32(16 + r.cells.length).bytes(head).bytes(r.cells);
  }
  const plain = w.done();
  return writer().u32(plain.length + short).bytes(lz4Compress(plain)).done();
}
