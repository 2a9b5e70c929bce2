// The game's archives (.arc, version 3): a 28-byte header, the entries' stored
// bytes, then a part table, a name table and one 44-byte entry per file. Only
// the header and the tables are read at open; entries are read when asked.
import { byteText, fileLabel, readFileRange } from './file-range.js';
import { lz4Block } from './lz4.js';

export async function openArcFile(file) {
  const name = fileLabel(file);
  const damaged = (what) => new Error(name + ' is damaged (' + what + ')');
  if (file.size < 28) throw new Error(name + " isn't a supported archive");
  const head = new DataView((await readFileRange(file, 0, 28)).buffer);
  if (head.getUint32(0, true) !== 0x00435241 || head.getUint32(4, true) !== 3) {
    throw new Error(name + " isn't a supported archive");
  }
  const count = head.getInt32(8, true);
  const partBytes = head.getInt32(16, true);
  const nameBytes = head.getInt32(20, true);
  const tablesAt = head.getInt32(24, true);
  if (count < 0 || partBytes < 0 || nameBytes < 0 || tablesAt < 0 ||
      tablesAt + partBytes + nameBytes + 44 * count > file.size) {
    throw damaged('its tables reach past its end');
  }
  const tables = await readFileRange(file, tablesAt, partBytes + nameBytes + 44 * count);
  const dv = new DataView(tables.buffer);
  const partCount = Math.floor(partBytes / 12);
  const entries = [];
  for (let i = 0, at = partBytes + nameBytes; i < count; i++, at += 44) {
    const e = {
      type: dv.getInt32(at, true),
      off: dv.getInt32(at + 4, true),
      csize: dv.getInt32(at + 8, true),
      dsize: dv.getInt32(at + 12, true),
      parts: dv.getInt32(at + 28, true),
      firstPart: dv.getInt32(at + 32, true),
      nameLen: dv.getInt32(at + 36, true),
      nameOff: dv.getInt32(at + 40, true),
    };
    if (e.nameLen < 0 || e.nameOff < 0 || e.nameOff + e.nameLen > nameBytes) throw damaged('entry ' + i + ' has a bad name');
    if (e.parts < 0 || e.firstPart < 0 || e.firstPart + e.parts > partCount) throw damaged('entry ' + i + ' has bad parts');
    e.name = byteText(tables, partBytes + e.nameOff, e.nameLen);
    entries.push(e);
  }

  const storedWhole = (e) => e.type === 1 && e.csize === e.dsize;
  async function readPart(e, i) {
    if (storedWhole(e) && e.parts === 0 && i === 0) return readFileRange(file, e.off, e.csize);
    if (!(Number.isInteger(i) && i >= 0 && i < e.parts)) throw new Error(name + ': ' + e.name + ' has no part ' + i);
    const at = 12 * (e.firstPart + i);
    const off = dv.getInt32(at, true);
    const stored = dv.getInt32(at + 4, true);
    const size = dv.getInt32(at + 8, true);
    const bytes = await readFileRange(file, off, stored);
    return stored === size ? bytes : lz4Block(bytes, size);
  }
  async function read(e) {
    if (storedWhole(e)) return readFileRange(file, e.off, e.csize);
    const parts = [];
    let total = 0;
    for (let i = 0; i < e.parts; i++) {
      parts.push(await readPart(e, i));
      total += parts[i].length;
    }
    if (parts.length === 1) return parts[0];
    const out = new Uint8Array(total);
    for (let i = 0, at = 0; i < parts.length; at += parts[i].length, i++) out.set(parts[i], at);
    return out;
  }
  return { name, entries, read, readPart };
}
