// The game's databases (.arz): a 24-byte header, LZ4 records, a string table
// and a record table. Opening reads the header and the two tables; a record is
// read and decoded only when asked for.
import { byteText, fileLabel, readFileRange } from './file-range.js';
import { lz4Block } from './lz4.js';

export async function openArzFile(file) {
  const name = fileLabel(file);
  const notDb = () => new Error(name + " doesn't look like a Grim Dawn database");
  const damaged = (what) => new Error(name + ' is damaged (' + what + ')');
  if (file.size < 24) throw notDb();
  const head = new DataView((await readFileRange(file, 0, 24)).buffer);
  const recAt = head.getInt32(4, true);
  const recBytes = head.getInt32(8, true);
  const count = head.getInt32(12, true);
  const strAt = head.getInt32(16, true);
  const strBytes = head.getInt32(20, true);
  // The smallest record table entry is 28 bytes, so the count is bounded by the table.
  if (recAt <= 0 || strAt <= 0 || count <= 0 || strBytes < 4 || strAt + strBytes > file.size ||
      recBytes < 28 * count || recAt + recBytes > file.size) {
    throw notDb();
  }

  // Both tables at once: read through the companion, each is a request of its own.
  const [st, rt] = await Promise.all([readFileRange(file, strAt, strBytes), readFileRange(file, recAt, recBytes)]);
  const sv = new DataView(st.buffer);
  const nStrings = sv.getInt32(0, true);
  if (nStrings < 0 || nStrings > (strBytes - 4) / 4) throw damaged('bad string count');
  // One decode of the whole table; each string is then a cheap slice of it.
  const all = byteText(st, 0, strBytes);
  const strings = new Array(nStrings);
  for (let i = 0, p = 4; i < nStrings; i++) {
    if (p + 4 > strBytes) throw damaged('string table cut short');
    const len = sv.getInt32(p, true);
    p += 4;
    if (len < 0 || p + len > strBytes) throw damaged('string table cut short');
    strings[i] = all.substring(p, p + len);
    p += len;
  }
  const str = (i) => {
    if (!(i >= 0 && i < nStrings)) throw damaged('bad string index ' + i);
    return strings[i];
  };

  const rv = new DataView(rt.buffer);
  const index = new Map();
  for (let i = 0, p = 0; i < count; i++) {
    if (p + 8 > recBytes) throw damaged('record table cut short');
    const path = str(rv.getInt32(p, true));
    const typeLen = rv.getInt32(p + 4, true);
    p += 8;
    if (typeLen < 0 || p + typeLen + 20 > recBytes) throw damaged('record table cut short');
    p += typeLen;
    index.set(dbKey(path), { path, off: rv.getInt32(p, true), csize: rv.getInt32(p + 4, true), dsize: rv.getInt32(p + 8, true) });
    p += 20;
  }

  function decode(u8, path) {
    const dv = new DataView(u8.buffer, u8.byteOffset, u8.byteLength);
    const rec = {};
    let p = 0;
    while (u8.length - p >= 8) {
      const type = dv.getUint16(p, true);
      const n = dv.getUint16(p + 2, true);
      const field = str(dv.getInt32(p + 4, true));
      p += 8;
      if (p + 4 * n > u8.length) throw damaged('record ' + path + ' is cut short');
      const values = new Array(n);
      for (let k = 0; k < n; k++, p += 4) {
        values[k] = type === 1 ? dv.getFloat32(p, true) : type === 2 ? str(dv.getInt32(p, true)) : dv.getInt32(p, true);
      }
      rec[field] = n === 1 ? values[0] : values;
    }
    return rec;
  }

  async function record(path) {
    const at = index.get(dbKey(path));
    if (!at) return null;
    const stored = await readFileRange(file, 24 + at.off, at.csize);
    return decode(lz4Block(stored, at.dsize), at.path);
  }
  return { name, count, record };
}

// Record paths match without regard to case, with either slash.
export function dbKey(path) {
  return path.toLowerCase().replace(/\\/g, '/');
}
