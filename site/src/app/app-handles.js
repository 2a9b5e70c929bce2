/* global appFetch, blockFile */
/* exported appDirHandle, replyError */
// Directory and file handles over the companion's roots ("saves", "game"),
// in the shape of the browser's folder handles, so that sync and the gear
// data read through the companion unchanged.

// The reply's text, trimmed, as an error; named as the browser's handles
// name a missing folder or file, so that callers treat both alike.
async function replyError(r) {
  const e = new Error((await r.text()).trim());
  if (r.status === 404) e.name = 'NotFoundError';
  return e;
}

function appQuery(root, path) {
  return `root=${encodeURIComponent(root)}&p=${path.split('/').map(encodeURIComponent).join('/')}`;
}

// The bytes from `off` on, `len` of them, through a Range request.
async function appRange(root, path, off, len) {
  if (!len) return new Uint8Array(0);
  const r = await appFetch('/api/read?' + appQuery(root, path), { headers: { Range: `bytes=${off}-${off + len - 1}` } });
  if (!r.ok) throw await replyError(r);
  const u8 = new Uint8Array(await r.arrayBuffer());
  if (r.status !== 206 && off) throw new Error(path + ' could not be read in parts');
  if (u8.length < len) throw new Error(path + ' could not be read whole');
  return u8.length > len ? u8.subarray(0, len) : u8;
}

function appFileHandle(root, path, name, size) {
  return {
    kind: 'file',
    name,
    // A file read by ranges on demand, never whole: for the big game files.
    rangeFile: () => blockFile({ name, size, fetchRange: (off, len) => appRange(root, path, off, len) }),
    async getFile() {
      const r = await appFetch('/api/read?' + appQuery(root, path));
      if (!r.ok) throw await replyError(r);
      const mtime = Number(r.headers.get('X-Mtime'));
      return new File([await r.arrayBuffer()], name, { lastModified: mtime || Date.now() });
    },
  };
}

function appDirHandle(root, path = '') {
  return {
    kind: 'directory',
    name: path ? path.slice(path.lastIndexOf('/') + 1) : root,
    async *entries() {
      const r = await appFetch('/api/ls?' + appQuery(root, path));
      if (!r.ok) throw await replyError(r);
      for (const e of await r.json()) {
        const p = path ? path + '/' + e.name : e.name;
        yield [e.name, e.dir ? appDirHandle(root, p) : appFileHandle(root, p, e.name, e.size)];
      }
    },
    queryPermission: async () => 'granted',
    requestPermission: async () => 'granted',
  };
}
