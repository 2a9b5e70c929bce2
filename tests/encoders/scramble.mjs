// Writes the game's scrambled value stream (character saves, quest progress):
// the inverse of the page's Reader. The first word carries the seed; every
// later value is XOR-ed with a running key that each written raw byte updates,
// except the words written with `next` (checksums, block lengths, end words).

const SEED_MASK = 0x55555555;

function keyTable(seed) {
  const table = new Uint32Array(256);
  let k = seed >>> 0;
  for (let i = 0; i < 256; i++) {
    k = ((k >>> 1) | (k << 31)) >>> 0;
    k = Math.imul(k, 39916801) >>> 0;
    table[i] = k;
  }
  return table;
}

export function scrambleWriter(seed = 0) {
  const table = keyTable(seed);
  let key = 0;
  let buf = new Uint8Array(4096);
  let len = 0;
  const f32 = new DataView(new ArrayBuffer(4));

  function room(n) {
    if (len + n <= buf.length) return;
    let size = buf.length * 2;
    while (size < len + n) size *= 2;
    const grown = new Uint8Array(size);
    grown.set(buf.subarray(0, len));
    buf = grown;
  }
  function put(b, feed) {
    room(1);
    buf[len++] = b;
    if (feed) key = (key ^ table[b]) >>> 0;
  }
  function word(v, feed) {
    const raw = ((v >>> 0) ^ key) >>> 0;
    const k = key;
    for (let i = 0; i < 4; i++) put((raw >>> (8 * i)) & 0xff, feed);
    return k;
  }

  const w = {
    int(v) { word(v, true); return w; },
    byte(v) { put(((v & 0xff) ^ key) & 0xff, true); return w; },
    next(v) { word(v, false); return w; },
    float(f) { f32.setFloat32(0, f, true); return w.int(f32.getUint32(0, true)); },
    str(s) {
      w.int(s.length);
      for (let i = 0; i < s.length; i++) w.byte(s.charCodeAt(i));
      return w;
    },
    wstr(s) {
      w.int(s.length);
      for (let i = 0; i < s.length; i++) {
        const c = s.charCodeAt(i);
        w.byte(c & 0xff).byte(c >>> 8);
      }
      return w;
    },
    // Decoded bytes, each written like `byte` (16-byte ids, unknown block bodies).
    bytes(u8) { for (const b of u8) w.byte(b); return w; },
    // A length word followed by what `body` writes. The length is known only
    // afterwards: it is a `next` word scrambled with the key of this moment.
    // `claim` writes another length instead, for damaged files.
    framed(body, claim) {
      const at = len;
      const k = word(0, false);
      body(w);
      const raw = (((claim ?? len - at - 4) >>> 0) ^ k) >>> 0;
      for (let i = 0; i < 4; i++) buf[at + i] = (raw >>> (8 * i)) & 0xff;
      return w;
    },
    done() { return buf.slice(0, len); },
  };
  word(seed ^ SEED_MASK, false);
  key = seed >>> 0;
  return w;
}
