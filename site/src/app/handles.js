// Directory and file handles over the companion's roots ("saves", "game"),
// in the shape of the browser's folder handles, so that sync and the gear
// data read through the companion unchanged.
import { appFetch, replyError } from '../shell/link.js';
import { blockFile } from '../readers/file-blocks.js';

export function appQuery(root, path) {
  return `root=${encodeURIComponent(root)}&p=${path.split('/').map(encodeURIComponent).join('/')}`;
}

// `watch` (save folders only) is shared by every handle of one save folder:
// { id, moved, onMove }. Once a reply comes from another folder than `id`
// (the companion follows the folder played last), the handles stop asking
// and `onMove` is told the new folder's id, once.
function watchRoot(watch, r) {
  const id = r && r.headers.get('X-Save-Root');
  if (watch && id) {
    if (!watch.id) watch.id = id;
    if (id !== watch.id && !watch.moved) {
      watch.moved = true;
      watch.onMove(id);
    }
  }
  if (watch && watch.moved) throw new Error('the companion moved to another save folder');
}

async function appAsk(url, watch, init) {
  watchRoot(watch, null);
  const r = await appFetch(url, init);
  watchRoot(watch, r);
  if (!r.ok) throw await replyError(r);
  return r;
}

// The bytes from `off` on, `len` of them, through a Range request.
export async function appRange(root, path, off, len) {
  if (!len) return new Uint8Array(0);
  const r = await appFetch('/api/read?' + appQuery(root, path), { headers: { Range: `bytes=${off}-${off + len - 1}` } });
  if (!r.ok) throw await replyError(r);
  const u8 = new Uint8Array(await r.arrayBuffer());
  if (r.status !== 206 && off) throw new Error(path + ' could not be read in parts');
  if (u8.length < len) throw new Error(path + ' could not be read whole');
  return u8.length > len ? u8.subarray(0, len) : u8;
}

// A file under a root read by ranges on demand, never whole: for the big game files.
export function appRangeFile(root, path, size) {
  const name = path.slice(path.lastIndexOf('/') + 1);
  return blockFile({ name, size, fetchRange: (off, len) => appRange(root, path, off, len) });
}

function appFileHandle(root, path, name, size, watch) {
  return {
    kind: 'file',
    name,
    path,  // under the root, for `stamps`
    rangeFile: () => appRangeFile(root, path, size),
    async getFile() {
      const r = await appAsk('/api/read?' + appQuery(root, path), watch);
      const mtime = Number(r.headers.get('X-Mtime'));
      return new File([await r.arrayBuffer()], name, { lastModified: mtime || Date.now() });
    },
  };
}

export function appDirHandle(root, path = '', watch = null) {
  return {
    kind: 'directory',
    name: path ? path.slice(path.lastIndexOf('/') + 1) : root,
    async *entries() {
      const r = await appAsk('/api/ls?' + appQuery(root, path), watch);
      for (const e of await r.json()) {
        const p = path ? path + '/' + e.name : e.name;
        yield [e.name, e.dir ? appDirHandle(root, p, watch) : appFileHandle(root, p, e.name, e.size, watch)];
      }
    },
    // The modification times of many of this root's files in one request
    // (null for one that can't be read now), so that a check moves no file
    // that hasn't changed; null as a whole from a companion older than the
    // call (a downloaded page may be newer), which then reads every file.
    // The browser's handles have no such call.
    async stamps(files) {
      const r = await appAsk('/api/stat', watch, { method: 'POST', body: JSON.stringify({ root, p: files.map((f) => f.path) }) })
        .catch((e) => { if (e.name === 'NotFoundError') return null; throw e; });
      if (!r) return null;
      return (await r.json()).map((s) => (s ? s.mtime : null));
    },
    queryPermission: async () => 'granted',
    requestPermission: async () => 'granted',
  };
}
