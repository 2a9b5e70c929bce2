// A real character save that has died: the game's own file with its death
// count set. Only for saves stored unscrambled (seed word 0x55555555), where
// every number reads as written; the real fixtures hold no dead character.
export function withDeaths(bytes, deaths = 1) {
  const out = Buffer.from(bytes);
  if (out.readUInt32LE(0) !== 0x55555555) throw new Error('not an unscrambled save');
  let p = 8;  // the seed word and the file magic
  const int = () => { p += 4; return out.readUInt32LE(p - 4); };
  int();  // header version
  const nameLength = int();
  p += nameLength * 2;  // name (UTF-16)
  p += 1;  // sex
  const tagLength = int();
  p += tagLength;  // class tag
  p += 4 + 1 + 1;  // level, hardcore, expansions
  p += 4 + 4 + 16;  // checksum, data version, character id
  while (p < out.length) {
    const id = int();
    const len = int();
    // Statistics: a version and the play time come before the deaths.
    if (id === 16) {
      out.writeUInt32LE(deaths, p + 8);
      return out;
    }
    p += len + 4;  // the body and its end word
  }
  throw new Error('no statistics block');
}
