// Save sync: `Sync` follows the game's character files through a directory
// handle: the browser's folder picker in web mode, the companion's handle in
// companion mode. It checks the known files every 4 seconds, rescans the
// folder tree at most every 30 (the companion tells at every check whether it
// changed), and reads only the files that changed: at a page open, changed
// since the read kept of each (`sync/copies.js`). The reads of one check are
// one change of the state.
import { esc } from '../shell/shared.js';
import { folderKey, foundInListing, playedDiffsIn, scanFolder, sharedFileOf } from './folder.js';
import { ingestAll, keptStamps, takeKeptReads } from './ingest.js';
import { kv } from '../shell/browser-kv.js';
import { clearReports, reportReadError } from './read-report.js';
import { replay } from './replay.js';
import { keptReads } from './copies.js';
import { get } from '../state/store.js';
import { now, set, setSync } from '../state/session.js';
import { isShared, keepSharedFiles, readSharedFile } from './shared-stash.js';
import { keepSoftcore } from './softcore.js';

const POLL_MS = 4000;
const RESCAN_MS = 30000;
const NO_FILES = 'No character files in that folder. Pick the save folder, or choose “Saves in Steam Cloud” in Sync Grim Dawn.';
const READING = 'Reading save folder…';
const READS_AT_ONCE = 4;  // files fetched side by side

// Runs `fn(item)` over `items`, `n` at a time.
async function eachAtOnce(items, n, fn) {
  let next = 0;
  const lane = async () => {
    while (next < items.length) await fn(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(n, items.length) }, lane));
}

export const Sync = {
  dir: null,           // the directory handle in use; null when not live
  files: new Map(),    // "folder/name" → { folder, handle, stash or storage (a mode), mod (last clean read, 0 before) }
  timer: 0,
  scanned: 0,          // when the last scan succeeded
  tree: '',            // the stamp of the folder tree the companion last listed
  busy: false,
  running: null,       // the check under way
  again: false,        // a forced check was asked for while one ran
  kept: null,          // at a page open, until the first check: the reads kept (`keptReads`)

  get canLive() { return typeof showDirectoryPicker === 'function'; },
  get live() { return !!this.dir; },

  // Off, live or reconnect: which of the wizard's buttons show.
  buttons(mode) {
    set({ syncButtons: mode });
  },

  // One check; `force` rescans and rereads every file. A check asked for
  // while one runs does nothing, but a forced one runs once that has ended.
  tick(force) {
    if (!this.dir) return Promise.resolve();
    if (this.busy) {
      if (force) this.again = true;
      return this.running;
    }
    this.busy = true;
    this.running = this.runCheck(force);
    return this.running;
  },

  async runCheck(force) {
    const dir = this.dir;
    try {
      await this.check(dir, force);
    } catch (e) {
      if (this.dir === dir) this.fail(e);
    } finally {
      this.busy = false;
    }
    if (this.again) {
      this.again = false;
      await this.tick(true);
    }
  },

  async check(dir, force) {
    // The companion's handle answers the known files' times and the tree's
    // stamp in one request, and the tree only when it changed; other
    // handles' trees are walked every RESCAN_MS.
    const survey = dir.survey && await dir.survey([...this.files.values()].map((f) => f.handle), force ? '' : this.tree);
    if (this.dir !== dir) return;
    if (survey) this.tree = survey.tree;
    if (survey ? survey.listing : force || Date.now() - this.scanned > RESCAN_MS) {
      // A save folder that is gone holds no character files.
      const found = survey ? foundInListing(dir, survey.listing) : await scanFolder(dir).catch((e) => {
        if (e && e.name === 'NotFoundError') return [];
        throw e;
      });
      if (this.dir !== dir) return;
      this.scanned = Date.now();
      const known = this.files;
      this.files = new Map(found.map((f) => {
        const entry = known.get(f.path) || { folder: f.folder, handle: f.handle, stash: f.stash, storage: f.storage, mod: 0 };
        entry.played = f.played;
        return [f.path, entry];
      }));
      keepSharedFiles(found);
      const saves = new Set(found.filter((f) => !isShared(f)).map((f) => folderKey(f.folder)));
      keepSoftcore((key) => saves.has(key));
    }
    const known = [...this.files.values()];
    const n = known.filter((f) => !isShared(f)).length;
    if (!n) {
      this.stop();
      setSync('off', esc(NO_FILES), 'warn');
      return;
    }
    if (this.kept) {
      const reads = await this.kept;
      if (this.dir !== dir) return;
      this.takeKept(known, reads);
    }
    // Where the handle can tell every file's time at once (the companion's),
    // a file is fetched only when that time moved.
    const stamps = force ? null : survey ? known.map((f) => survey.times.get(f.handle.path) ?? null)
      : dir.stamps ? await dir.stamps(known.map((f) => f.handle)) : null;
    const reads = [];
    await eachAtOnce([...known.entries()], READS_AT_ONCE, async ([i, f]) => {
      if (stamps && (stamps[i] === null || stamps[i] === f.mod)) return;  // unchanged, or can't be read just now
      if (this.dir !== dir) return;
      try {
        const file = await f.handle.getFile();
        if (!force && file.lastModified === f.mod) return;
        reads.push({ i, f, mod: file.lastModified, buf: await file.arrayBuffer() });
      } catch (e) {
        if (e && e.name === 'NotAllowedError') throw e;  // no file can be read any more
        // can't be read just now: tried again at the next check
      }
    });
    if (this.dir !== dir) return;
    // The save written last first: until the player picks one, the character
    // it belongs to is the one shown.
    reads.sort((a, b) => b.mod - a.mod || a.i - b.i);
    const saves = [];
    for (const r of reads) {
      if (!isShared(r.f)) saves.push(r);
      else if (readSharedFile(r.f, r.buf)) r.f.mod = r.mod;
    }
    const clean = ingestAll(saves.map(({ f, buf, mod }) => ({ folder: f.folder, buf, mod, played: f.played })));
    saves.forEach((r, i) => {
      if (clean[i]) r.f.mod = r.mod;
    });
    if (this.dir !== dir) return;  // sync moved on meanwhile
    const hc = [...now().reports.values()].filter((r) => r.hc).length;
    const at = new Date().toLocaleTimeString();
    const where = dir.label ? ` in ${esc(dir.label)}` : '';
    setSync('synced', `Live · watching ${n} save file${n > 1 ? 's' : ''} (${hc} hardcore)${where} · checked ${esc(at)}`, 'live');
  },

  // The first check after a page open: a save whose kept read the stored
  // state still holds counts as read at that read's time, so only the files
  // whose time moved since are read. The shared stashes and storages, a few
  // files at most, are read again.
  takeKept(files, reads) {
    this.kept = null;
    if (!reads) return;
    const stamps = keptStamps(get(), reads);
    const taken = new Map();
    for (const f of files) {
      const key = !isShared(f) && !f.mod && folderKey(f.folder);
      if (!key || !stamps.has(key)) continue;
      f.mod = stamps.get(key);
      taken.set(key, reads.get(key));
    }
    takeKeptReads(taken);
  },

  fail(e) {
    if (e && e.name === 'NotAllowedError') {
      this.stop(true);
      this.buttons('reconnect');
      setSync('off', 'Permission to read the folder was lost. Click Reconnect.', 'warn');
    } else {
      setSync('off', `Sync error: ${esc(e && e.message)}`, 'warn');
    }
  },

  // `fresh` for a folder just chosen: every file is read. Otherwise (a page
  // open, a return) the reads kept from earlier visits stand for the files
  // that haven't changed since.
  async start(handle, fresh = false) {
    this.dir = handle;
    this.files = new Map();
    clearReports();
    keepSoftcore();
    this.scanned = 0;
    this.tree = '';
    clearInterval(this.timer);
    this.buttons('live');
    setSync('reading', READING, 'live');
    this.again = false;
    if (this.busy) await this.running;  // a check of the previous folder gives up at its next step
    this.kept = fresh ? null : keptReads().catch(() => null);
    await this.tick(fresh);
    if (this.dir === handle) this.timer = setInterval(() => this.tick(false), POLL_MS);
  },

  startWith(handle, fresh = false) {
    return this.start(handle, fresh);
  },

  // `keepFolder` when the permission was lost: Reconnect asks for it again.
  stop(keepFolder = false) {
    this.dir = null;
    clearInterval(this.timer);
    this.files = new Map();
    if (!keepFolder) kv.del('dir').catch(() => {});
    this.buttons('off');
    setSync('off', 'Not connected.');
  },

  async connect(kind) {
    let handle;
    try {
      handle = await showDirectoryPicker(kind === 'local'
        ? { id: 'gd-local', mode: 'read', startIn: 'documents' }
        : { id: 'gd-steam', mode: 'read' });
    } catch (e) {
      if (e && e.name === 'AbortError') return 'aborted';
      setSync('off', `Couldn't open the folder: ${esc(e && e.message)}`, 'warn');
      return 'error';
    }
    await kv.put('dir', handle).catch(() => {});
    await this.start(handle, true);
    return 'ok';
  },

  async reconnect() {
    let handle = null;
    try {
      handle = await kv.get('dir');
    } catch {}
    if (!handle) return this.buttons('off');
    try {
      if ((await handle.requestPermission({ mode: 'read' })) === 'granted') await this.start(handle);
    } catch (e) {
      setSync('off', `Couldn't reconnect: ${esc(e && e.message)}`, 'warn');
    }
  },

  // At start in web mode.
  async resume() {
    try {
      if (!this.canLive) {
        this.buttons('off');
        if (!(await replay())) setSync('off', 'Live sync needs Chrome or Edge. You can still use “Load once”.');
        return;
      }
      const handle = await kv.get('dir');
      if (!handle) {
        this.buttons('off');
        await replay();
        return;
      }
      if ((await handle.queryPermission({ mode: 'read' })) === 'granted') return await this.start(handle);
      this.buttons('reconnect');
      await replay();
      setSync('off', `Save folder “${esc(handle.name)}” remembered. Click Reconnect to resume live sync.`, 'warn');
    } catch {
      this.buttons('off');
    }
  },

  refresh() {
    return this.tick(true);
  },

  // The folder upload: reads the .gdc files among `files` once.
  async loadOnce(files) {
    const saves = [...files].filter((f) => /\.gdc$/i.test(f.name));
    for (const f of files) {
      const shared = sharedFileOf(f.name);
      if (shared) await f.arrayBuffer().then((buf) => readSharedFile(shared, buf), () => {});
    }
    if (!saves.length) return setSync('off', 'No character files (.gdc) in that folder.', 'warn');
    const played = playedDiffsIn([...files].map((f) => f.webkitRelativePath || f.name));
    const reads = [];
    for (const f of saves) {
      const rel = f.webkitRelativePath || f.name;
      const folder = rel.includes('/') ? rel.slice(0, rel.lastIndexOf('/')) : rel;
      try {
        reads.push({ folder, buf: await f.arrayBuffer(), mod: f.lastModified, played: played.get(folder) || [] });
      } catch (e) {
        reportReadError(folderKey(folder), e.message);
      }
    }
    reads.sort((a, b) => b.mod - a.mod);
    const read = ingestAll(reads).filter(Boolean).length;
    const n = saves.length;
    if (!read) {
      setSync('off', `Couldn't read any of the ${n} save files. Open Sync details below for the reason.`, 'warn');
    } else {
      const at = new Date().toLocaleTimeString();
      setSync('synced', `Read ${read} of ${n} save files (${esc(at)}). They stay here after a refresh; load again after you play to update.`,
        read === n ? '' : 'warn');
    }
  },
};
