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
    path,  // under the root, for `stamps`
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
    // The modification times of many of this root's files in one request
    // (null for one that can't be read now), so that a check moves no file
    // that hasn't changed; null as a whole from a companion older than the
    // call (a downloaded page may be newer), which then reads every file.
    // The browser's handles have no such call.
    async stamps(files) {
      const r = await appFetch('/api/stat', { method: 'POST', body: JSON.stringify({ root, p: files.map((f) => f.path) }) });
      if (r.status === 404) return null;
      if (!r.ok) throw await replyError(r);
      return (await r.json()).map((s) => (s ? s.mtime : null));
    },
    queryPermission: async () => 'granted',
    requestPermission: async () => 'granted',
  };
}
