// The last save kept with each grave, so that its build can still be imported
// once the game's own file is gone: with the companion in its data folder
// (/api/grave-save), in web mode in this browser's store under "grave:<id>".
// A grave that has one carries `keptSave` (size, the file's time, when kept).
import { APP, appFetch } from '../shell/link.js';
import { kv } from '../shell/browser-kv.js';
import { appFlush } from '../state/store.js';

// The ids the companion takes as file names; the page's own ids always pass.
const KEEPABLE = /^[0-9a-z]{1,16}$/;
const route = (id) => `/api/grave-save?id=${encodeURIComponent(id)}`;

async function companionError(r) {
  return new Error((await r.text()).trim() || `HTTP ${r.status}`);
}

// Keeps `buf` (the save's bytes, read at `mod`) with the grave `c`; gives the
// grave's `keptSave` record. Throws the reason when it can't.
export async function keepGraveSave(c, buf, mod) {
  if (!KEEPABLE.test(c.id)) throw new Error('this grave has no id a file can carry');
  const bytes = new Uint8Array(buf).slice();
  if (APP) {
    // The companion keeps a save only for a grave its stored state holds: the
    // change that laid it in the Hall, which ends before this waits a turn,
    // is sent first.
    await null;
    await appFlush(false);
    const r = await appFetch(route(c.id), { method: 'PUT', body: bytes, headers: { 'Content-Type': 'application/octet-stream' } });
    if (!r.ok) throw await companionError(r);
  } else {
    await kv.put(`grave:${c.id}`, { buf: bytes.buffer, mod }, 0);
  }
  return { size: bytes.length, mod, at: Date.now() };
}

// The kept bytes, or null when they aren't here (a grave restored from a
// backup made elsewhere).
export async function graveSave(id) {
  if (!KEEPABLE.test(id)) return null;
  if (APP) {
    const r = await appFetch(route(id));
    if (r.status === 404) return null;
    if (!r.ok) throw await companionError(r);
    return new Uint8Array(await r.arrayBuffer());
  }
  const kept = await kv.get(`grave:${id}`, 0);
  return kept ? new Uint8Array(kept.buf) : null;
}

// Removes a grave's kept save, for good.
export async function dropGraveSave(id) {
  if (!KEEPABLE.test(id)) return;
  if (APP) {
    const r = await appFetch(route(id), { method: 'DELETE' });
    if (!r.ok) throw await companionError(r);
  } else {
    await kv.del(`grave:${id}`, 0);
  }
}
