/* exported Reader */
// The game's file scrambling and the byte reader shared by the character save
// and the quest progress file. Every value after the first word is XOR-ed with
// a running key; each consumed raw byte feeds the key, except the words read
// with `next` (checksums, block lengths and block end words).
function Reader(buf) {
  // Any typed view or ArrayBuffer, also from another frame (no instanceof).
  const u8 = ArrayBuffer.isView(buf) ? new Uint8Array(buf.buffer, buf.byteOffset, buf.byteLength) : new Uint8Array(buf);
  const len = u8.length;
  const table = new Int32Array(256);
  // The key lives in a typed array as a signed 32-bit value, so updating it per
  // byte never boxes a number; it is turned unsigned only where it is handed out.
  const ks = new Int32Array(1);
  const codes = new Uint16Array(4096);
  const f32 = new DataView(new ArrayBuffer(4));
  let pos = 0;

  function need(n) {
    if (pos + n > len) throw new Error('unexpected end of file at ' + pos);
  }
  function feed(from, to) {
    let k = ks[0];
    for (let i = from; i < to; i++) k ^= table[u8[i]];
    ks[0] = k;
  }
  function word() {
    return u8[pos] | (u8[pos + 1] << 8) | (u8[pos + 2] << 16) | (u8[pos + 3] << 24);
  }
  function int() {
    need(4);
    const k = ks[0];
    const v = (word() ^ k) >>> 0;
    ks[0] = k ^ table[u8[pos]] ^ table[u8[pos + 1]] ^ table[u8[pos + 2]] ^ table[u8[pos + 3]];
    pos += 4;
    return v;
  }
  function byte() {
    need(1);
    const b = u8[pos++];
    const k = ks[0];
    ks[0] = k ^ table[b];
    return (b ^ k) & 0xff;
  }
  // `n` units of `width` bytes (1, or 2 low byte first), each byte decoded like `byte`.
  function text(n, width) {
    need(n * width);
    let k = ks[0];
    let p = pos;
    for (let i = 0; i < n; i++) {
      let c = 0;
      for (let j = 0; j < width; j++) {
        const b = u8[p++];
        c |= ((b ^ k) & 0xff) << (8 * j);
        k ^= table[b];
      }
      codes[i] = c;
    }
    ks[0] = k;
    pos = p;
    return n === 0 ? '' : String.fromCharCode.apply(null, codes.subarray(0, n));
  }
  // Length-prefixed texts; `what` names the length in the error ("string" or "name").
  function length(what) {
    const n = int();
    if (n > 4096) throw new Error('bad ' + what + ' length ' + n);
    return n;
  }

  return {
    get pos() { return pos; },
    get len() { return len; },
    get key() { return ks[0] >>> 0; },
    init() {
      pos = 0;
      need(4);
      const seed = (word() ^ 0x55555555) >>> 0;
      let k = seed;
      for (let i = 0; i < 256; i++) {
        k = ((k >>> 1) | (k << 31)) >>> 0;
        k = Math.imul(k, 39916801) >>> 0;
        table[i] = k;
      }
      ks[0] = seed;
      pos = 4;
    },
    int,
    byte,
    next() {
      need(4);
      const v = (word() ^ ks[0]) >>> 0;
      pos += 4;
      return v;
    },
    float() {
      f32.setUint32(0, int(), true);
      return f32.getFloat32(0, true);
    },
    str(what = 'string') { return text(length(what), 1); },
    wstr(what = 'string') { return text(length(what), 2); },
    uid() {
      need(16);
      const out = new Uint8Array(16);
      let k = ks[0];
      for (let i = 0; i < 16; i++) {
        const b = u8[pos + i];
        out[i] = b ^ k;
        k ^= table[b];
      }
      ks[0] = k;
      pos += 16;
      return out;
    },
    skipTo(end) {
      if (end > len) throw new Error('block runs past end of file');
      if (end > pos) feed(pos, end);
      pos = end;
    },
    snap() { return { pos, key: ks[0] }; },
    restore(s) { pos = s.pos; ks[0] = s.key; },
  };
}
