// Byte ranges of a file object (a browser File or Blob, or anything with `size`
// and a `slice(start, end)` whose result has `arrayBuffer()`). Big game files
// are only ever read in ranges, and never past their end.
export async function readFileRange(file, off, len) {
  if (!(Number.isSafeInteger(off) && Number.isSafeInteger(len) && off >= 0 && len >= 0 && off + len <= file.size)) {
    throw new Error(fileLabel(file) + ' is damaged (it points past its own end)');
  }
  const buf = new Uint8Array(await file.slice(off, off + len).arrayBuffer());
  if (buf.length !== len) throw new Error(fileLabel(file) + ' could not be read whole');
  return buf;
}

export function fileLabel(file) {
  return file.name || 'the file';
}

// Text stored one character per byte (names in the game's tables).
export function byteText(u8, off, len) {
  let s = '';
  for (let i = 0; i < len; i += 8192) {
    s += String.fromCharCode.apply(null, u8.subarray(off + i, off + Math.min(len, i + 8192)));
  }
  return s;
}
