/* global appFetch */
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

function appFileHandle(root, path, name) {
  return {
    kind: 'file',
    name,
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
        yield [e.name, e.dir ? appDirHandle(root, p) : appFileHandle(root, p, e.name)];
      }
    },
    queryPermission: async () => 'granted',
    requestPermission: async () => 'granted',
  };
}
