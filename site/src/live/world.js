// The game's own world: the level table in Levels.arc's world001.map, the
// fog-of-war file map.fow, and where a level's points lie on the outside map.
const FOG_GRID = 18;
export const FOG_CELLS = FOG_GRID * FOG_GRID;
const LEVEL_UNITS = 64;

// A level point (x, z) in game units to the map service's global pixels
// (fitted to the devotion shrines).
export function levelToGlobal(x, z) {
  return [1.40478439 * x - 1.38576947 * z + 18991.585, 1.42308466 * x + 1.40413672 * z + 19175.595];
}

// The centre of fog cell i of the level at (x0, z0), in global pixels; the
// columns run against x.
export function cellCentre(x0, z0, i) {
  const r = Math.floor(i / FOG_GRID);
  const c = i % FOG_GRID;
  return levelToGlobal(x0 + (0.5 - (c + 0.5) / FOG_GRID) * LEVEL_UNITS, z0 + ((r + 0.5) / FOG_GRID - 0.5) * LEVEL_UNITS);
}

export function isUnderground(level) {
  return level.includes('undergrounds') || level.includes('/regionug_');
}

// The level table out of the world map entry, reading its parts only as far
// as needed: `more()` gives the next part's bytes, or null after the last.
// Gives { level file: [x, z] }.
export async function readLevelTable(more) {
  let buf = new Uint8Array(0);
  let ended = false;
  async function need(n) {
    while (buf.length < n) {
      const part = ended ? null : await more();
      if (!part) {
        ended = true;
        throw new Error('world map ended early');
      }
      const joined = new Uint8Array(buf.length + part.length);
      joined.set(buf);
      joined.set(part, buf.length);
      buf = joined;
    }
  }
  const u32 = (at) => new DataView(buf.buffer, buf.byteOffset + at, 4).getUint32(0, true);
  const i32 = (at) => new DataView(buf.buffer, buf.byteOffset + at, 4).getInt32(0, true);
  let pos = 8;
  for (let s = 0; s < 20; s++) {
    try {
      await need(pos + 8);
    } catch (e) {
      if (pos === buf.length) break;  // the entry ends between sections
      throw e;
    }
    const type = u32(pos);
    const size = u32(pos + 4);
    pos += 8;
    if (type !== 1) {
      pos += size;
      continue;
    }
    await need(pos + size);
    const end = pos + size;
    const check = (n) => {
      if (n > end) throw new Error('world map ended early');
    };
    const utf8 = new TextDecoder();
    const lv = {};
    check(pos + 4);
    const count = u32(pos);
    pos += 4;
    for (let i = 0; i < count; i++) {
      check(pos + 52);
      const x = i32(pos + 24);
      const z = i32(pos + 32);
      pos += 52;
      let file = '';
      for (let k = 0; k < 4; k++) {
        check(pos + 4);
        const len = u32(pos);
        check(pos + 4 + len);
        if (k === 3) file = utf8.decode(buf.subarray(pos + 4, pos + 4 + len));
        pos += 4 + len;
      }
      check(pos + 8);
      pos += 8;
      lv[file.toLowerCase().replace(/\\/g, '/')] = [x, z];
    }
    return lv;
  }
  throw new Error('no level table in the world map');
}

// LZ4 for map.fow, whose stream stops a few bytes short of its stated size:
// whatever decodes is kept, and nothing reads or writes past either end.
export function lz4loose(src, outSize) {
  const out = new Uint8Array(outSize);
  const n = src.length;
  let ip = 0;
  let op = 0;
  const extend = (len) => {
    if (len !== 15) return len;
    while (ip < n) {
      const b = src[ip++];
      len += b;
      if (b !== 255) break;
    }
    return len;
  };
  while (ip < n && op < outSize) {
    const token = src[ip++];
    const lit = Math.min(extend(token >> 4), n - ip, outSize - op);
    out.set(src.subarray(ip, ip + lit), op);
    ip += lit;
    op += lit;
    if (ip + 2 > n || op >= outSize) break;
    const offset = src[ip] | (src[ip + 1] << 8);
    ip += 2;
    if (offset === 0 || offset > op) break;
    const len = Math.min(extend(token & 15) + 4, outSize - op);
    for (let from = op - offset, end = op + len; op < end; ) out[op++] = out[from++];
  }
  return out.subarray(0, op);
}

const FOW_MAX = 1 << 26;

// The regions of a map.fow, newest-loaded first: { name, cells } (cells null
// when the region holds none).
export function parseFow(u8) {
  if (u8.length < 8) throw new Error('the file is too short');
  const size = new DataView(u8.buffer, u8.byteOffset, 4).getUint32(0, true);
  if (size < 12 || size > FOW_MAX) throw new Error('its stated size makes no sense');
  const d = lz4loose(u8.subarray(4), size);
  if (d.length < 12) throw new Error("its content doesn't decode");
  const dv = new DataView(d.buffer, d.byteOffset, d.length);
  const utf8 = new TextDecoder();
  const count = dv.getUint32(8, true);
  const regions = [];
  let pos = 12;
  for (let i = 0; i < count && pos + 4 <= d.length; i++) {
    const nameLen = dv.getUint32(pos, true);
    if (pos + 4 + nameLen + 4 > d.length) break;
    const name = utf8.decode(d.subarray(pos + 4, pos + 4 + nameLen)).toLowerCase().replace(/\\/g, '/');
    pos += 4 + nameLen;
    const len = dv.getUint32(pos, true);
    pos += 4;
    const data = d.subarray(pos, Math.min(d.length, pos + len));
    pos += len;
    let cells = null;
    if (data.length >= 16) {
      const count2 = new DataView(data.buffer, data.byteOffset + 8, 4).getUint32(0, true);
      if (count2 && len >= 16 + count2 && data.length >= 16 + count2) cells = data.slice(16, 16 + count2);
    }
    regions.push({ name, cells });
  }
  if (count > 0 && !regions.length) throw new Error("its content doesn't decode");
  return regions;
}

// The level file that a region name from the game stands for, or ''.
export function normRegion(levels, region) {
  const r = String(region || '').toLowerCase().replace(/\\/g, '/');
  if (!r) return '';
  if (levels[r]) return r;
  if (levels['levels/' + r]) return 'levels/' + r;
  const stem = (p) => p.slice(p.lastIndexOf('/') + 1).replace(/\.lvl$/, '');
  const want = stem(r);
  return Object.keys(levels).find((k) => stem(k) === want) || '';
}
