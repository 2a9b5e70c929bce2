// LZ4 block decoder (no frame header). The output size always comes from the
// surrounding format, so the whole output is allocated once and every step is
// checked against both ends.

// One input byte yields at most 255 output bytes, and no block in the game's
// formats comes near this size: a damaged size field fails before any allocation.
const LZ4_MAX_OUT = 1 << 28;

export function lz4Block(src, outSize) {
  if (!Number.isInteger(outSize) || outSize < 0 || outSize > LZ4_MAX_OUT || outSize > src.length * 255 + 16) {
    throw new Error('lz4: size mismatch');
  }
  const out = new Uint8Array(outSize);
  const n = src.length;
  let ip = 0;
  let op = 0;
  // A length of 15 goes on in the following bytes until one below 255.
  // Input that ends inside the extension fails with the caller's text.
  function extend(len, failure) {
    if (len !== 15) return len;
    for (;;) {
      if (ip >= n) throw new Error(failure);
      const b = src[ip++];
      len += b;
      if (b !== 255) return len;
    }
  }
  while (ip < n) {
    const token = src[ip++];
    const lit = extend(token >> 4, 'lz4: literal overrun');
    if (lit > outSize - op || lit > n - ip) throw new Error('lz4: literal overrun');
    if (lit > 32) {
      out.set(src.subarray(ip, ip + lit), op);
      ip += lit;
      op += lit;
    } else {
      // Short runs are most of a block; a plain loop beats a typed-array call.
      for (const end = ip + lit; ip < end; ) out[op++] = src[ip++];
    }
    if (ip >= n) break;
    if (ip + 2 > n) throw new Error('lz4: bad offset');
    const offset = src[ip] | (src[ip + 1] << 8);
    ip += 2;
    if (offset === 0 || offset > op) throw new Error('lz4: bad offset');
    // Input that ends inside the match length leaves the block short.
    const len = extend(token & 15, 'lz4: size mismatch') + 4;
    if (len > outSize - op) throw new Error('lz4: match overrun');
    let from = op - offset;
    if (len > 32 && offset >= len) {
      out.copyWithin(op, from, from + len);
      op += len;
    } else {
      // Byte by byte, so that an overlapping match repeats what it just wrote.
      for (const end = op + len; op < end; ) out[op++] = out[from++];
    }
  }
  if (op !== outSize) throw new Error('lz4: size mismatch');
  return out;
}
