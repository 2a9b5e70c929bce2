// The game's file scrambling and the byte reader shared by the character save
// and the quest progress file. Every value after the first word is XOR-ed with
// a running key; each consumed raw byte feeds the key, except the words read
// with `next` (checksums, block lengths and block end words).

// Scratch space shared by every reader: the page reads one file at a time and
// a text is copied out before the next read, so a save costs no buffers of its own.
const READER_CODES = new Uint16Array(4096);
const READER_FLOAT = new DataView(new ArrayBuffer(4));
// Texts seen lately, by a hash of their characters: saves repeat the same
// record paths and tags over and over, and a text found here costs a
// comparison instead of a new string.
const READER_TEXTS = new Array(2048).fill('');
// Key tables live in one pool, handed out in turn: a table of its own would
// cost each file a buffer allocation, and the page never has more than a few
// readers alive at once.
const READER_TABLES = new ArrayBuffer(256 * 4 * 16);
let readerTableSlot = 0;

class ScrambledReader {
  constructor(buf) {
    // Any typed view or ArrayBuffer, also from another frame (no instanceof).
    this.u8 = ArrayBuffer.isView(buf) ? new Uint8Array(buf.buffer, buf.byteOffset, buf.byteLength) : new Uint8Array(buf);
    this.len = this.u8.length;
    this.pos = 0;
    // The key as a signed 32-bit value, so that updating it never boxes a
    // number; it is turned unsigned only where it is handed out.
    this.k = 0;
    readerTableSlot = (readerTableSlot + 1) & 15;
    this.table = new Int32Array(READER_TABLES, readerTableSlot * 1024, 256);
  }

  get key() { return this.k >>> 0; }

  need(n) {
    if (this.pos + n > this.len) throw new Error('unexpected end of file at ' + this.pos);
  }

  word() {
    const u8 = this.u8;
    const p = this.pos;
    return u8[p] | (u8[p + 1] << 8) | (u8[p + 2] << 16) | (u8[p + 3] << 24);
  }

  init() {
    this.pos = 0;
    this.need(4);
    const seed = (this.word() ^ 0x55555555) >>> 0;
    const table = this.table;
    let k = seed;
    for (let i = 0; i < 256; i++) {
      k = ((k >>> 1) | (k << 31)) >>> 0;
      k = Math.imul(k, 39916801) >>> 0;
      table[i] = k;
    }
    this.k = seed | 0;
    this.pos = 4;
  }

  int() {
    this.need(4);
    const u8 = this.u8;
    const t = this.table;
    const p = this.pos;
    const k = this.k;
    const v = (this.word() ^ k) >>> 0;
    this.k = k ^ t[u8[p]] ^ t[u8[p + 1]] ^ t[u8[p + 2]] ^ t[u8[p + 3]];
    this.pos = p + 4;
    return v;
  }

  byte() {
    this.need(1);
    const b = this.u8[this.pos++];
    const k = this.k;
    this.k = k ^ this.table[b];
    return (b ^ k) & 0xff;
  }

  next() {
    this.need(4);
    const v = (this.word() ^ this.k) >>> 0;
    this.pos += 4;
    return v;
  }

  float() {
    READER_FLOAT.setUint32(0, this.int(), true);
    return READER_FLOAT.getFloat32(0, true);
  }

  // Length-prefixed texts; `what` names the length in the error ("string" or "name").
  length(what) {
    const n = this.int();
    if (n > 4096) throw new Error('bad ' + what + ' length ' + n);
    return n;
  }

  // One character per byte (character code = byte value).
  str(what = 'string') {
    const n = this.length(what);
    if (n === 0) return '';
    this.need(n);
    const u8 = this.u8;
    const t = this.table;
    const codes = READER_CODES;
    let k = this.k;
    let p = this.pos;
    let h = n;
    for (let i = 0; i < n; i++) {
      const b = u8[p++];
      const c = (b ^ k) & 0xff;
      codes[i] = c;
      h = (h * 31 + c) | 0;
      k ^= t[b];
    }
    this.k = k;
    this.pos = p;
    const slot = (h ^ (h >>> 11)) & 2047;
    const seen = READER_TEXTS[slot];
    if (seen.length === n) {
      let i = 0;
      while (i < n && seen.charCodeAt(i) === codes[i]) i++;
      if (i === n) return seen;
    }
    const text = String.fromCharCode.apply(null, codes.subarray(0, n));
    READER_TEXTS[slot] = text;
    return text;
  }

  // UTF-16 code units, low byte first, each byte decoded like `byte`.
  wstr(what = 'string') {
    const n = this.length(what);
    if (n === 0) return '';
    this.need(n * 2);
    const u8 = this.u8;
    const t = this.table;
    const codes = READER_CODES;
    let k = this.k;
    let p = this.pos;
    for (let i = 0; i < n; i++) {
      const lo = u8[p];
      const lk = k;
      k ^= t[lo];
      const hi = u8[p + 1];
      codes[i] = ((lo ^ lk) & 0xff) | (((hi ^ k) & 0xff) << 8);
      k ^= t[hi];
      p += 2;
    }
    this.k = k;
    this.pos = p;
    return String.fromCharCode.apply(null, codes.subarray(0, n));
  }

  uid() {
    this.need(16);
    const u8 = this.u8;
    const t = this.table;
    const out = new Uint8Array(16);
    let k = this.k;
    let p = this.pos;
    for (let i = 0; i < 16; i++) {
      const b = u8[p++];
      out[i] = b ^ k;
      k ^= t[b];
    }
    this.k = k;
    this.pos = p;
    return out;
  }

  skipTo(end) {
    if (end > this.len) throw new Error('block runs past end of file');
    if (end > this.pos) {
      const u8 = this.u8;
      const t = this.table;
      let k = this.k;
      for (let i = this.pos; i < end; i++) k ^= t[u8[i]];
      this.k = k;
    }
    this.pos = end;
  }

  snap() { return { pos: this.pos, key: this.k }; }
  restore(s) { this.pos = s.pos; this.k = s.key; }
}

export function Reader(buf) {
  return new ScrambledReader(buf);
}
