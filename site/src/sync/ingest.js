// Ingesting the saves of one check: decode each, keep a copy, and write them
// into the characters linked to their folders in one change. Only hardcore
// saves become characters (a softcore one is kept in memory for the view of
// every character). Nothing here ever removes a character: a death freezes
// it as a grave, and only the user's "Lay to rest" takes a grave away.
import { DIFFS, UID_TO_SHRINE } from '../tracker/catalogue.js';
import { GDSave } from '../shell/readers.js';
import { Game } from '../gear/game.js';
import { charsHeld } from '../tracker/held.js';
import { get, update } from '../state/store.js';
import { cur, newChar } from '../state/characters.js';
import { folderKey } from './folder.js';
import { keepCopies } from './copies.js';
import { keptReport, reportRead, reportReadError } from './read-report.js';
import { toast } from '../shell/shared.js';
import { followNewest, showChar } from '../state/selection.js';
import { noteRead, pointOf } from '../journey/journal.js';
import { keepLastSaves } from '../hall/last-save.js';
import { softcoreChar, softcoreRead } from './softcore.js';

const SNAP_VER = 3;

// The game's tag of the monster that last hit the character on the
// difficulty last played; empty when the save doesn't say.
function killerOf(gd) {
  const per = gd.stats && gd.stats.perDifficulty;
  const d = GDSave.lastDiff(gd);
  const rec = per && d !== undefined ? per[d] : undefined;
  return (rec && rec.lastMonsterHitBy) || '';
}

function shrineKeys(lists, value) {
  const out = {};
  for (const d of DIFFS) out[d.key] = Object.fromEntries((lists[d.key] || []).map((k) => [k, value]));
  return out;
}

// Takes a fresh snapshot: class name and killer with it.
function takeSnapshot(c, gd) {
  c.snap = GDSave.snapshot(gd);
  c.snapVer = SNAP_VER;
  if (c.snap.className) c.cls = c.snap.className;
}

// The highest difficulty the character has been in (0 Normal, 1 Elite,
// 2 Ultimate), from what shows it: the difficulty last played, a shrine
// restored there, its folder's map or quest files, or an earlier read. The
// save's greatest-difficulty byte is not among them: it tells what the
// character may enter, not where it has been.
function enteredDifficulty(before, lastDiff, done, played = []) {
  let d = Math.max(before || 0, lastDiff || 0, ...played);
  DIFFS.forEach((x, i) => {
    if (Object.keys(done[x.key] || {}).length) d = Math.max(d, i);
  });
  return d;
}

function copySave(c, gd, res, mod, played) {
  c.name = gd.name;
  c.level = (gd.bio && gd.bio.level) || gd.level;
  c.tag = gd.tag;
  c.hc = !!gd.hardcore;
  c.lastSync = mod;
  takeSnapshot(c, gd);
  c.killedBy = killerOf(gd);
  c.done = shrineKeys(res.restored, mod);
  c.found = shrineKeys(res.found, 1);
  c.entered = enteredDifficulty(c.entered, GDSave.lastDiff(gd), c.done, played);
}

// A grave taken under an older snapshot version gets one fresh snapshot from
// a save that still shows the death (its gear then to be looked up again);
// after that it never changes again. False when it has one already.
function refreshGrave(c, gd) {
  if ((c.snapVer || 0) >= SNAP_VER) return false;
  takeSnapshot(c, gd);
  delete c.gearNames;
  c.killedBy = killerOf(gd) || c.killedBy || '';
  return true;
}

// The characters by the folder they are linked to, the first of each.
function byLink(chars) {
  const links = new Map();
  for (const c of chars) if (c && c.link && !links.has(c.link)) links.set(c.link, c);
  return links;
}

// `reads`: the saves of one check, [{ folder, buf, mod, played }], the one
// written last first; `played` the difficulties its folder holds map or
// quest files of; `replay` when they are kept copies read again (each with
// `at`, when it was kept). Each is decoded, reported and kept on its own;
// the hardcore ones then go into the state in one change, in their order.
// Gives, for each read, whether the file was read cleanly; false leaves its
// character as it was (a file the game is still writing fails this way) and
// is retried.
export function ingestAll(reads, { replay = false } = {}) {
  const copies = [];
  const hard = [];
  const held = new Set();
  let soft = false;
  const layout = get().syncLayout || '';
  const ok = reads.map(({ folder, buf, mod, played, at }) => {
    const key = folderKey(folder);
    let gd;
    let res;
    try {
      gd = GDSave.parse(buf);
      res = GDSave.resolve(gd, UID_TO_SHRINE, layout);
    } catch (e) {
      reportReadError(key, e.message);
      return false;
    }
    const report = reportRead(key, gd, res);
    let sc = null;
    if (gd.hardcore) hard.push({ key, gd, res, buf, mod, played });
    else {
      sc = softcoreChar(key);
      copySave(sc, gd, res, mod, played);
      soft = true;
      charsHeld([sc], held);
    }
    // A replayed copy is kept already; what its read gave is kept again.
    copies.push({ key, buf: replay ? null : buf, mod, at, read: { v: SNAP_VER, report, softcore: sc } });
    return true;
  });
  if (soft) softcoreRead();
  if (held.size) Game.nameHeld([...held]);
  keepCopies(copies);
  if (hard.length) {
    const batch = { graves: [], gear: [] };
    update((s) => takeSaves(s, hard, batch));
    keepLastSaves(batch.graves);
    const gear = batch.gear.filter((c) => c.snap && c.snap.gear);
    if (gear.length) Game.resolveChars(gear);
  }
  return ok;
}

// The saves a page open needn't read again: folder key → the time of its
// kept read (`reads`, as `keptReads` gives them) where the stored state `s`
// still holds what that read gave: a living character read from it (its
// `lastSync`), a grave with its last save kept and a current snapshot, a
// folder laid to rest; a softcore save's record is in the read itself.
export function keptStamps(s, reads) {
  const links = byLink(s.chars);
  const removed = new Set(s.removedGraves || []);
  const out = new Map();
  for (const [key, r] of reads) {
    if (!r || r.v !== SNAP_VER || !r.report) continue;
    const c = links.get(key);
    const holds = r.softcore ? true
      : !c ? removed.has(key)
        : c.status === 'fallen' ? !!c.keptSave && (c.snapVer || 0) >= SNAP_VER
          : c.lastSync === r.mod;
    if (holds) out.set(key, r.mod);
  }
  return out;
}

// Takes kept reads (folder key → read) as this visit's: their reports, and
// the softcore saves' records.
export function takeKeptReads(reads) {
  const held = new Set();
  let soft = false;
  for (const [key, r] of reads) {
    keptReport(key, r.report);
    if (!r.softcore) continue;
    const sc = Object.assign(softcoreChar(key), r.softcore);
    soft = true;
    charsHeld([sc], held);
  }
  if (soft) softcoreRead();
  if (held.size) Game.nameHeld([...held]);
}

// The hardcore saves of one check read into the state `s`, in order; the
// graves whose save is to be kept go to `batch.graves`, the characters whose
// gear is to be looked up to `batch.gear`. False when the state stays as it
// was.
function takeSaves(s, saves, batch) {
  const follow = !cur(s) || !!s.autoActive;
  Object.assign(batch, { links: byLink(s.chars), shown: cur(s) });
  let changed = false;
  for (const save of saves) if (takeSave(s, batch, save) !== false) changed = true;
  if (!changed) return false;
  if (follow) followNewest(s);
}

// The character a save's folder belongs to, creating it when there is none.
// A new character takes the selection unless a living synced one holds it
// (until the player picks one, `followNewest` decides instead).
function charFor(s, batch, key, gd) {
  const was = batch.shown;
  const c = newChar(s, gd.name, '', gd.level);
  c.link = key;
  batch.links.set(key, c);
  if (was && was.status !== 'fallen' && was.link) showChar(s, was);
  else batch.shown = c;
  return c;
}

// One hardcore save read into the state `s`: its character, or its grave.
// False when the state stays as it was.
function takeSave(s, batch, { key, gd, res, buf, mod, played }) {
  const dead = ((gd.stats && gd.stats.deaths) || 0) > 0;
  let c = batch.links.get(key);
  if (c && c.status === 'fallen') {
    if (dead) {
      const refreshed = refreshGrave(c, gd);
      if (refreshed) batch.gear.push(c);
      batch.graves.push([c, buf, mod]);  // a grave from before saves were kept gets one now
      return refreshed;
    }
    // A new character of the same name now lives in the folder: the grave lets go of it.
    c.link = key + '#fallen-' + (c.diedAt || Date.now());
    batch.links.delete(key);
    c = null;
  }
  let met = false;  // the save is read for the first time: a death in it happened before
  if (!c) {
    const removed = s.removedGraves || [];
    if (dead && removed.includes(key)) return false;
    if (!dead && removed.includes(key)) s.removedGraves = removed.filter((k) => k !== key);
    c = charFor(s, batch, key, gd);
    met = true;
  }
  const before = pointOf(c);
  copySave(c, gd, res, mod, played);
  noteRead(c, before, mod);
  batch.gear.push(c);
  if (dead && c.status !== 'fallen') {
    // A death seen as it happens is dated now; one found in a save read for
    // the first time by the save's own time, the last the game wrote it.
    Object.assign(c, { status: 'fallen', diedAt: met ? mod : Date.now(), deathLevel: c.level, cause: c.cause || '' });
    toast(met ? `Found fallen: ${c.name}` : `† ${c.name} has fallen`);
    batch.graves.push([c, buf, mod]);
  }
}
