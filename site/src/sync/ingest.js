// Ingesting one save: decode it, keep a copy, and write it into the character
// linked to its folder. Only hardcore saves become characters (a softcore
// one is kept in memory for the view of every character). Nothing here
// ever removes a character: a death freezes it as a grave, and only the
// user's "Lay to rest" takes a grave away.
import { DIFFS, UID_TO_SHRINE } from '../tracker/catalogue.js';
import { GDSave } from '../shell/readers.js';
import { Game } from '../gear/game.js';
import { get, update } from '../state/store.js';
import { cur, newChar } from '../state/characters.js';
import { folderKey } from './folder.js';
import { keepCopy } from './copies.js';
import { reportRead, reportReadError } from './read-report.js';
import { toast } from '../shell/shared.js';
import { followNewest, showChar } from '../state/selection.js';
import { noteRead, pointOf } from '../journey/journal.js';
import { keepLastSave } from '../hall/last-save.js';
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

function lookUpGear(c) {
  if (c.snap && c.snap.gear) Game.resolveChar(c);
}

// A grave taken under an older snapshot version gets one fresh snapshot from
// a save that still shows the death; after that it never changes again.
// False when it has one already.
function refreshGrave(c, gd) {
  if ((c.snapVer || 0) >= SNAP_VER) return false;
  takeSnapshot(c, gd);
  delete c.gearNames;
  c.killedBy = killerOf(gd) || c.killedBy || '';
  lookUpGear(c);
  return true;
}

// The character a save's folder belongs to, creating it when there is none.
// A new character takes the selection unless a living synced one holds it
// (until the player picks one, `followNewest` decides instead).
function charFor(s, key, gd) {
  const was = cur(s);
  const c = newChar(s, gd.name, '', gd.level);
  c.link = key;
  if (was && was.status !== 'fallen' && was.link) showChar(s, was);
  return c;
}

// `folder` is the save's folder path, `buf` its bytes, `mod` its modification
// time; `played` the difficulties its folder holds map or quest files of;
// `replay` when it is a kept copy read again. True when the file was read
// cleanly; false leaves the character as it was (a file the game is still
// writing fails this way) and is retried.
export function ingest(folder, buf, mod, { played, replay = false } = {}) {
  const key = folderKey(folder);
  let gd;
  let res;
  try {
    gd = GDSave.parse(buf);
    res = GDSave.resolve(gd, UID_TO_SHRINE, get().syncLayout || '');
  } catch (e) {
    reportReadError(key, e.message);
    return false;
  }
  if (!replay) keepCopy(key, buf, mod);
  reportRead(key, gd, res);
  if (!gd.hardcore) {
    const sc = softcoreChar(key);
    copySave(sc, gd, res, mod, played);
    softcoreRead();
    if (sc.snap.inventory) Game.nameHeld(Object.keys(sc.snap.inventory.held));
    return true;
  }
  update((s) => takeSave(s, key, gd, res, buf, mod, played));
  return true;
}

// The hardcore save read into the state `s`: its character, or its grave.
// False when the state stays as it was.
function takeSave(s, key, gd, res, buf, mod, played) {
  const follow = !cur(s) || !!s.autoActive;

  const dead = ((gd.stats && gd.stats.deaths) || 0) > 0;
  let c = s.chars.find((x) => x && x.link === key);
  if (c && c.status === 'fallen') {
    if (dead) {
      const refreshed = refreshGrave(c, gd);
      keepLastSave(c, buf, mod);  // a grave from before saves were kept gets one now
      return refreshed;
    }
    // A new character of the same name now lives in the folder: the grave lets go of it.
    c.link = key + '#fallen-' + (c.diedAt || Date.now());
    c = null;
  }
  let met = false;  // the save is read for the first time: a death in it happened before
  if (!c) {
    const removed = s.removedGraves || [];
    if (dead && removed.includes(key)) return false;
    if (!dead && removed.includes(key)) s.removedGraves = removed.filter((k) => k !== key);
    c = charFor(s, key, gd);
    met = true;
  }
  const before = pointOf(c);
  copySave(c, gd, res, mod, played);
  noteRead(c, before, mod);
  lookUpGear(c);
  if (dead && c.status !== 'fallen') {
    // A death seen as it happens is dated now; one found in a save read for
    // the first time by the save's own time, the last the game wrote it.
    Object.assign(c, { status: 'fallen', diedAt: met ? mod : Date.now(), deathLevel: c.level, cause: c.cause || '' });
    toast(met ? `Found fallen: ${c.name}` : `† ${c.name} has fallen`);
    keepLastSave(c, buf, mod);
  }
  if (follow) followNewest(s);
}
