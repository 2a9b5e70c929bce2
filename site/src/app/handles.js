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

// The body's answer of /api/stat, or null from a companion older than it (a
// downloaded page may be newer).
async function askStat(root, files, watch, extra = {}) {
  const body = JSON.stringify({ root, p: files.map((f) => f.path), ...extra });
  const r = await appAsk('/api/stat', watch, { method: 'POST', body })
    .catch((e) => { if (e.name === 'NotFoundError') return null; throw e; });
  return r && r.json();
}

const timeOf = (s) => (s && s.mtime) || null;

export function appDirHandle(root, path = '', watch = null) {
  const dir = {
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
    // call, which then reads every file. The browser's handles have no such call.
    async stamps(files) {
      const got = await askStat(root, files, watch);
      return got && got.map(timeOf);
    },
    queryPermission: async () => 'granted',
    requestPermission: async () => 'granted',
  };
  if (!path) dir.survey = treeSurvey(root, watch);
  return dir;
}

// A root's `survey`: the times of `files` and the folder tree in the same one
// request, so that a check at rest asks nothing else. The companion walks the
// tree as the page's scan would and answers its stamp, with the tree itself
// only when that stamp isn't `tree` (the one had last; "" for none). Gives
// { times: a Map of each file's path under the root to its time (null for
// one that can't be read now), tree: the stamp, listing: null, or { files:
// [[path, file handle]], played: { folder ("" the root): difficulties } } }.
// A companion that answers the times alone (older than the tree) gives null,
// and isn't asked for the tree again.
function treeSurvey(root, watch) {
  let treeless = false;
  return async (files, tree) => {
    if (treeless) return null;
    const got = await askStat(root, files, watch, { tree });
    if (!got || Array.isArray(got)) {
      treeless = true;
      return null;
    }
    const times = new Map(files.map((f, i) => [f.path, timeOf(got.stamps[i])]));
    const listing = got.files && {
      files: got.files.map((f) => {
        times.set(f.p, timeOf(f));
        return [f.p, appFileHandle(root, f.p, f.p.slice(f.p.lastIndexOf('/') + 1), f.size, watch)];
      }),
      played: got.played || {},
    };
    return { times, tree: got.tree, listing: listing || null };
  };
}
