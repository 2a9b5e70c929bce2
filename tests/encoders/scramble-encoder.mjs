// The writing side of the game's file scrambling (character saves, quest
// progress): every value after the first word is XOR-ed with a running key, and
// every raw byte written feeds the key, except words written with `next`
// (checksums, lengths, end words).
export function scrambler(seed = 0x12345678) {
  const table = new Uint32Array(256);
  let k = seed >>> 0;
  for (let i = 0; i < 256; i++) {
    k = ((k >>> 1) | (k << 31)) >>> 0;
    k = Math.imul(k, 39916801) >>> 0;
    table[i] = k;
  }
  let key = seed >>> 0;
  const bytes = [];
  const rawWord = (v) => bytes.push(v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24);
  const feed = (from) => {
    for (let i = from; i < bytes.length; i++) key = (key ^ table[bytes[i]]) >>> 0;
  };
  rawWord((seed ^ 0x55555555) >>> 0);

  const w = {
    get pos() { return bytes.length; },
    int(v) {
      const at = bytes.length;
      rawWord((v ^ key) >>> 0);
      feed(at);
      return w;
    },
    byte(v) {
      bytes.push((v ^ key) & 255);
      feed(bytes.length - 1);
      return w;
    },
    float(f) {
      const dv = new DataView(new ArrayBuffer(4));
      dv.setFloat32(0, f, true);
      return w.int(dv.getUint32(0, true));
    },
    next(v) {
      rawWord((v ^ key) >>> 0);
      return w;
    },
    // One character per byte.
    str(s) {
      w.int(s.length);
      for (let i = 0; i < s.length; i++) w.byte(s.charCodeAt(i));
      return w;
    },
    wstr(s) {
      w.int(s.length);
      for (let i = 0; i < s.length; i++) w.byte(s.charCodeAt(i) & 255).byte(s.charCodeAt(i) >> 8);
      return w;
    },
    raw(list) {
      for (const b of list) w.byte(b);
      return w;
    },
    // A length word (not fed) followed by what `body` writes; the length is
    // filled in afterwards, with the key it would have been read with.
    // `claim` writes another length instead, for damaged files.
    framed(body, claim) {
      const at = bytes.length;
      const keyAt = key;
      rawWord(0);
      body(w);
      const len = claim ?? bytes.length - at - 4;
      const v = (len ^ keyAt) >>> 0;
      bytes.splice(at, 4, v & 255, (v >>> 8) & 255, (v >>> 16) & 255, v >>> 24);
      return w;
    },
    // id, length, body, end word 0: the framing of every block.
    block(id, body) {
      return w.int(id).framed(body).next(0);
    },
    bytes: () => Uint8Array.from(bytes),
  };
  return w;
}
