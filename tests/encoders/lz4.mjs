// A real LZ4 block compressor (greedy, hashed 4-byte prefixes), so that
// fixtures carry matches, overlapping matches and length extensions like the
// game's own files.
const MIN_MATCH = 4;
// The format's end rules: the last 5 bytes are literals, and no match starts
// within the last 12.
const LAST_LITERALS = 5;
const MF_LIMIT = 12;

export function lz4Compress(src) {
  const n = src.length;
  // Worst case: every byte a literal, plus the length bytes.
  const out = new Uint8Array(n + Math.ceil(n / 255) + 16);
  let op = 0;
  const length = (v) => {
    for (; v >= 255; v -= 255) out[op++] = 255;
    out[op++] = v;
  };
  const sequence = (litStart, litEnd, offset, matchLen) => {
    const lit = litEnd - litStart;
    const m = matchLen - MIN_MATCH;
    out[op++] = (Math.min(lit, 15) << 4) | (offset ? Math.min(m, 15) : 0);
    if (lit >= 15) length(lit - 15);
    out.set(src.subarray(litStart, litEnd), op);
    op += lit;
    if (!offset) return;
    out[op++] = offset & 255;
    out[op++] = offset >> 8;
    if (m >= 15) length(m - 15);
  };
  const word = (i) => (src[i] | (src[i + 1] << 8) | (src[i + 2] << 16) | (src[i + 3] << 24)) >>> 0;
  // A table about the input's size: small blocks don't pay for a big one.
  const bits = Math.min(16, Math.max(8, Math.ceil(Math.log2(n + 1))));
  const slot = (i) => Math.imul(word(i), 2654435761) >>> (32 - bits);
  const table = new Int32Array(1 << bits).fill(-1);

  let anchor = 0;
  let i = 0;
  while (i + MF_LIMIT <= n) {
    const h = slot(i);
    const cand = table[h];
    table[h] = i;
    if (cand < 0 || i - cand > 65535 || word(cand) !== word(i)) {
      i++;
      continue;
    }
    let len = MIN_MATCH;
    while (i + len < n - LAST_LITERALS && src[cand + len] === src[i + len]) len++;
    sequence(anchor, i, i - cand, len);
    i += len;
    anchor = i;
  }
  sequence(anchor, n, 0, 0);
  return out.slice(0, op);
}
