// Builds .arc archives from readable descriptions:
//   { version: 3, entries: [{ name, data, store: 'whole' | 'parts', partSize, compress }] }
// 'whole' writes a type-1 entry (stored as is at its offset, no parts);
// 'parts' writes a type-3 entry split into parts, each LZ4-compressed when
// `compress` is on and that makes it smaller, else stored. `type`, `off`, `parts`
// and `firstPart` override the entry's fields, to build damaged archives.
import { lz4Compress } from './lz4.mjs';

const utf8 = new TextEncoder();

export function encodeArc({ version = 3, entries }) {
  const chunks = [new Uint8Array(28)];
  let at = 28;
  const put = (u8) => {
    chunks.push(u8);
    at += u8.length;
    return at - u8.length;
  };
  const parts = [];
  const names = [];
  let nameBytes = 0;
  const rows = entries.map((e) => {
    const data = typeof e.data === 'string' ? utf8.encode(e.data) : e.data;
    const row = { type: 1, off: 0, csize: data.length, dsize: data.length, parts: 0, firstPart: parts.length };
    if ((e.store || 'parts') === 'whole') {
      row.off = put(data);
    } else {
      row.type = 3;
      row.csize = 0;
      const size = e.partSize || 256 * 1024;
      for (let p = 0; p === 0 || p < data.length; p += size) {
        const raw = data.subarray(p, p + size);
        const packed = e.compress === false ? raw : lz4Compress(raw);
        const stored = packed.length < raw.length ? packed : raw;
        parts.push([put(stored), stored.length, raw.length]);
        row.csize += stored.length;
        row.parts++;
      }
    }
    const name = utf8.encode(e.name);
    row.nameOff = nameBytes;
    row.nameLen = name.length;
    names.push(name);
    nameBytes += name.length;
    return { ...row, ...pick(e, ['type', 'off', 'parts', 'firstPart']) };
  });

  const tablesAt = at;
  const tables = new DataView(new ArrayBuffer(parts.length * 12 + nameBytes + rows.length * 44));
  parts.forEach((p, i) => p.forEach((v, k) => tables.setInt32(i * 12 + k * 4, v, true)));
  let p = parts.length * 12;
  for (const n of names) {
    new Uint8Array(tables.buffer).set(n, p);
    p += n.length;
  }
  for (const r of rows) {
    for (const [off, v] of [[0, r.type], [4, r.off], [8, r.csize], [12, r.dsize], [28, r.parts], [32, r.firstPart], [36, r.nameLen], [40, r.nameOff]]) {
      tables.setInt32(p + off, v, true);
    }
    p += 44;
  }
  put(new Uint8Array(tables.buffer));

  const head = new DataView(chunks[0].buffer);
  [0x00435241, version, rows.length, 0, parts.length * 12, nameBytes, tablesAt].forEach((v, i) => head.setInt32(i * 4, v, true));
  return concat(chunks, at);
}

function pick(o, keys) {
  return Object.fromEntries(keys.filter((k) => o[k] !== undefined).map((k) => [k, o[k]]));
}

export function concat(chunks, total = chunks.reduce((n, c) => n + c.length, 0)) {
  const out = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}
