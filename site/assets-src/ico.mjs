// Packs square PNG images into a Windows icon group (.ico), one PNG-compressed
// 32-bit entry per image, in the order given.
// Usage: node ico.mjs OUT.ico IMAGE.png...
import { readFileSync, writeFileSync } from 'node:fs';

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error('usage: node ico.mjs OUT.ico IMAGE.png...');
  process.exit(2);
}

const images = inputs.map((file) => {
  const png = readFileSync(file);
  if (png.readUInt32BE(12) !== 0x49484452) throw new Error(`${file}: not a PNG`);
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  if (width !== height || width > 256) throw new Error(`${file}: ${width}x${height} is not an icon size`);
  return { png, size: width };
});

const header = Buffer.alloc(6 + 16 * images.length);
header.writeUInt16LE(0, 0); // reserved
header.writeUInt16LE(1, 2); // type: icon
header.writeUInt16LE(images.length, 4);
let offset = header.length;
images.forEach(({ png, size }, i) => {
  const entry = 6 + 16 * i;
  header.writeUInt8(size % 256, entry); // 256 is stored as 0
  header.writeUInt8(size % 256, entry + 1);
  header.writeUInt8(0, entry + 2); // no palette
  header.writeUInt8(0, entry + 3);
  header.writeUInt16LE(1, entry + 4); // colour planes
  header.writeUInt16LE(32, entry + 6); // bits per pixel
  header.writeUInt32LE(png.length, entry + 8);
  header.writeUInt32LE(offset, entry + 12);
  offset += png.length;
});

writeFileSync(out, Buffer.concat([header, ...images.map((image) => image.png)]));
