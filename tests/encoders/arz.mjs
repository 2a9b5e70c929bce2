// Builds .arz databases from readable descriptions:
//   { records: [{ name: 'records/x.dbr', type: 'ItemArmor', fields: { Class: 'X', level: 3, scale: float(1.5), list: [1, 2] } }] }
// Strings are value type 2, whole numbers type 0, float(x) type 1; an array is
// a field of that many values (their type taken from the first). Records are
// LZ4 blocks; the string table and record table follow them, as the game's
// tools write them.
import { lz4Compress } from './lz4.mjs';
import { concat } from './arc.mjs';

export const float = (v) => ({ float: v });

export function encodeArz({ records }) {
  const strings = new Map();
  const sid = (s) => {
    if (!strings.has(s)) strings.set(s, strings.size);
    return strings.get(s);
  };
  const chunks = [new Uint8Array(24)];
  let at = 24;
  const table = [];
  // Records that share one fields object share their bytes (big generated databases).
  const done = new Map();
  for (const r of records) {
    if (!done.has(r.fields)) {
      const data = recordBytes(r.fields, sid);
      done.set(r.fields, { data, packed: lz4Compress(data) });
    }
    const { data, packed } = done.get(r.fields);
    table.push({ name: sid(r.name), type: r.type || '', off: at - 24, csize: packed.length, dsize: data.length });
    chunks.push(packed);
    at += packed.length;
  }

  const recAt = at;
  const rt = [];
  for (const t of table) {
    const type = new TextEncoder().encode(t.type);
    const row = new DataView(new ArrayBuffer(28 + type.length));
    row.setInt32(0, t.name, true);
    row.setInt32(4, type.length, true);
    new Uint8Array(row.buffer).set(type, 8);
    [t.off, t.csize, t.dsize].forEach((v, i) => row.setInt32(8 + type.length + 4 * i, v, true));
    rt.push(new Uint8Array(row.buffer));
  }
  const recBytes = concat(rt);
  chunks.push(recBytes);
  at += recBytes.length;

  const strAt = at;
  const st = [int32(strings.size)];
  for (const s of strings.keys()) st.push(int32(s.length), Buffer.from(s, 'latin1'));
  const strBytes = concat(st);
  chunks.push(strBytes);
  at += strBytes.length;

  const head = new DataView(chunks[0].buffer);
  head.setUint16(0, 2, true);
  head.setUint16(2, 3, true);
  [recAt, recBytes.length, records.length, strAt, strBytes.length].forEach((v, i) => head.setInt32(4 + 4 * i, v, true));
  return concat(chunks, at);
}

function recordBytes(fields, sid) {
  const entries = Object.entries(fields).map(([name, value]) => [name, Array.isArray(value) ? value : [value]]);
  const dv = new DataView(new ArrayBuffer(entries.reduce((n, [, values]) => n + 8 + 4 * values.length, 0)));
  let p = 0;
  for (const [name, values] of entries) {
    const first = values[0];
    const type = typeof first === 'string' ? 2 : first && typeof first === 'object' ? 1 : 0;
    dv.setUint16(p, type, true);
    dv.setUint16(p + 2, values.length, true);
    dv.setInt32(p + 4, sid(name), true);
    p += 8;
    for (const v of values) {
      if (type === 2) dv.setInt32(p, sid(v), true);
      else if (type === 1) dv.setFloat32(p, v.float, true);
      else dv.setInt32(p, v, true);
      p += 4;
    }
  }
  return new Uint8Array(dv.buffer);
}

function int32(v) {
  const u8 = new Uint8Array(4);
  new DataView(u8.buffer).setInt32(0, v, true);
  return u8;
}
