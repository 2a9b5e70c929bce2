// The game's text files (the entries of Text_EN.arc): "tag=text" lines, in
// UTF-16LE (after FF FE) or UTF-8 (with or without its byte-order mark).
export const GameText = {
  decode(u8) {
    if (u8.length >= 2 && u8[0] === 0xff && u8[1] === 0xfe) return new TextDecoder('utf-16le').decode(u8.subarray(2));
    const bom = u8.length >= 3 && u8[0] === 0xef && u8[1] === 0xbb && u8[2] === 0xbf;
    return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bom ? u8.subarray(3) : u8);
  },

  // Adds every "tag=text" line to the map; a later line replaces an earlier one.
  addEntries(text, map) {
    for (const raw of text.split('\n')) {
      const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
      const eq = line.indexOf('=');
      if (eq <= 0 || line[0] === '#') continue;
      map.set(line.slice(0, eq).trim(), line.slice(eq + 1).trim());
    }
  },

  // Drops colour codes, braced ("{^y}") and bare ("^y").
  clean(s) {
    return s.replace(/\{\^[A-Za-z]\}/g, '').replace(/\^[A-Za-z]/g, '').trim();
  },

  // "[ms]male[fs]female" gives the male form; other texts stay as they are.
  genderize(s) {
    const m = /^\[ms\]([\s\S]*?)\[fs\]/.exec(s);
    return m ? m[1] : s;
  },
};
