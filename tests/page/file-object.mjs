// File objects as the readers take them (size, name, slice(a, b).arrayBuffer()),
// over bytes in memory or a file on disk, counting the bytes handed out.
import fs from 'node:fs';
import path from 'node:path';

function counted(name, size, readAt) {
  const f = {
    name,
    size,
    bytesRead: 0,
    reads: 0,
    slice(a, b) {
      return {
        arrayBuffer: async () => {
          const buf = readAt(a, Math.max(0, Math.min(b, size) - a));
          f.bytesRead += buf.length;
          f.reads++;
          return buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.length);
        },
      };
    },
  };
  return f;
}

export function bytesFile(name, u8) {
  return counted(name, u8.length, (a, n) => u8.subarray(a, a + n));
}

export function diskFile(p) {
  const fd = fs.openSync(p, 'r');
  return counted(path.basename(p), fs.fstatSync(fd).size, (a, n) => {
    const buf = Buffer.alloc(n);
    fs.readSync(fd, buf, 0, n, a);
    return buf;
  });
}
