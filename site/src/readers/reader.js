// The game's file scrambling and the byte reader shared by the character save
// and the quest progress file. Every value after the first word is XOR-ed with
// a running key; each consumed raw byte feeds the key, except the words read
// with `next` (checksums, block lengths and block end words).
function Reader(buf) {
  // Any typed view or ArrayBuffer, also from another frame (no instanceof).
  const u8 = ArrayBuffer.isView(buf) ? new Uint8Array(buf.buffer, buf.byteOffset, buf.byteLength) : new Uint8Array(buf);
  const dv = new DataView(u8.buffer, u8.byteOffset, u8.byteLength);
  const len = u8.length;
  const table = new Uint32Array(256);
  let pos = 0;
  let key = 0;

  function need(n) {
    if (pos + n > len) throw new Error('unexpected end of file at ' + pos);
  }
  function feed(from, to) {
    let k = key;
    for (let i = from; i < to; i++) k = (k ^ table[u8[i]]) >>> 0;
    key = k;
  }
  function int() {
    need(4);
    const v = (dv.getUint32(pos, true) ^ key) >>> 0;
    feed(pos, pos + 4);
    pos += 4;
    return v;
  }
  function byte() {
    need(1);
    const v = (u8[pos] ^ key) & 0xff;
    feed(pos, pos + 1);
    pos += 1;
    return v;
  }
  const f32 = new DataView(new ArrayBuffer(4));

  const r = {
    get pos() { return pos; },
    get len() { return len; },
    get key() { return key; },
    init() {
      need(4);
      const seed = (dv.getUint32(0, true) ^ 0x55555555) >>> 0;
      let k = seed;
      for (let i = 0; i < 256; i++) {
        k = ((k >>> 1) | (k << 31)) >>> 0;
        k = Math.imul(k, 39916801) >>> 0;
        table[i] = k;
      }
      key = seed;
      pos = 4;
    },
    int,
    byte,
    next() {
      need(4);
      const v = (dv.getUint32(pos, true) ^ key) >>> 0;
      pos += 4;
      return v;
    },
    float() {
      f32.setUint32(0, int(), true);
      return f32.getFloat32(0, true);
    },
    // Length-prefixed texts; `what` names the length in the error ("string" or "name").
    str(what = 'string') {
      const n = int();
      if (n > 4096) throw new Error('bad ' + what + ' length ' + n);
      need(n);
      let s = '';
      for (let i = 0; i < n; i++) s += String.fromCharCode(byte());
      return s;
    },
    wstr(what = 'string') {
      const n = int();
      if (n > 4096) throw new Error('bad ' + what + ' length ' + n);
      need(n * 2);
      let s = '';
      for (let i = 0; i < n; i++) {
        const lo = byte();
        s += String.fromCharCode(lo | (byte() << 8));
      }
      return s;
    },
    uid() {
      need(16);
      const out = new Uint8Array(16);
      for (let i = 0; i < 16; i++) out[i] = byte();
      return out;
    },
    skipTo(end) {
      if (end > len) throw new Error('block runs past end of file');
      if (end > pos) feed(pos, end);
      pos = end;
    },
    snap() { return { pos, key }; },
    restore(s) { pos = s.pos; key = s.key; },
  };
  return r;
}
