// A file object (name, size, slice(a, b).arrayBuffer()) over a file that is
// read by byte ranges from elsewhere, such as the companion's /api/read. The
// readers ask for many small ranges (headers, one record, one text part), so
// small reads go through a cache of fixed blocks, and neighbouring missing
// blocks are fetched in one request; big reads (the tables) go straight
// through. `fetchRange(off, len)` gives a promise of exactly those bytes.
const BLOCK_SIZE = 16 * 1024;
const BLOCKS_KEPT = 512;  // 8 MB at most

export function blockFile({ name, size, lastModified = 0, fetchRange }, { blockSize = BLOCK_SIZE, kept = BLOCKS_KEPT } = {}) {
  const blocks = new Map();  // block number → promise of its bytes, oldest first

  function fetchRun(first, last) {
    const start = first * blockSize;
    const run = fetchRange(start, Math.min(size, (last + 1) * blockSize) - start);
    for (let k = first; k <= last; k++) {
      const from = (k - first) * blockSize;
      const block = run.then((u8) => u8.subarray(from, from + blockSize));
      // A failed read is forgotten, so the next one asks again.
      block.catch(() => blocks.get(k) === block && blocks.delete(k));
      blocks.set(k, block);
    }
  }

  async function read(a, b) {
    if (b <= a) return new Uint8Array(0);
    if (b - a > 4 * blockSize) return fetchRange(a, b - a);
    const first = Math.floor(a / blockSize);
    const last = Math.floor((b - 1) / blockSize);
    for (let k = first; k <= last; k++) {
      if (blocks.has(k)) continue;
      let end = k;
      while (end < last && !blocks.has(end + 1)) end++;
      fetchRun(k, end);
      k = end;
    }
    const wanted = [];
    for (let k = first; k <= last; k++) {
      const block = blocks.get(k);
      blocks.delete(k);  // moved to the newest end
      blocks.set(k, block);
      wanted.push(block);
    }
    for (const k of blocks.keys()) {
      if (blocks.size <= kept) break;
      blocks.delete(k);
    }
    const got = await Promise.all(wanted);
    const out = new Uint8Array(b - a);
    got.forEach((u8, i) => {
      const at = (first + i) * blockSize;
      const lo = Math.max(a, at);
      const hi = Math.min(b, at + u8.length);
      if (hi > lo) out.set(u8.subarray(lo - at, hi - at), lo - a);
    });
    return out;
  }

  const bytes = async (a, b) => {
    const u8 = await read(a, Math.min(b, size));
    return u8.buffer.slice(u8.byteOffset, u8.byteOffset + u8.length);
  };
  return {
    name,
    size,
    lastModified,
    slice: (a = 0, b = size) => ({ arrayBuffer: () => bytes(a, b) }),
    arrayBuffer: () => bytes(0, size),
  };
}
