// Finding the character files under a directory handle, and the folder key
// that ties a save to its character.

// The last two parts of a save's folder path ("main/_Hero"), so that the same
// save gets the same key whichever folder above it was picked, and whether it
// came live, as an upload or from the companion. A folder of one part is a
// character folder reached through the game's "main" folder itself (or picked
// on its own): it gets the key it has when reached from "save".
export function folderKey(folder) {
  const parts = String(folder).replace(/\\/g, '/').split('/').filter(Boolean).slice(-2);
  return (parts.length === 1 ? ['main', ...parts] : parts).join('/');
}

// A character's stored link in the same form: a grave link keeps its
// "#fallen-" tail.
export function linkKey(link) {
  const cut = link.indexOf('#fallen-');
  return cut < 0 ? folderKey(link) : folderKey(link.slice(0, cut)) + link.slice(cut);
}

// The companion's own bounds of a save folder walk, which its walk for a
// check (files/save_tree) keeps to as well, with the names below: a wrong
// folder costs a moment, never thousands of listings on every scan.
const SCAN_DEPTH = 5;
const SCAN_ENTRIES = 20000;
// The game's per-level map folders and its formula and settings folders hold no characters.
const SCAN_SKIP = /\.map$|^levels_|^formulas|^settings/i;

// The account-wide files the game keeps beside the character folders, by
// mode ('sc', 'hc'): the shared stashes, and from game version 1.3 the
// Smuggler's material storage.
const SHARED_FILES = new Map([
  ['transfer.gst', { stash: 'sc' }], ['transfer.gsh', { stash: 'hc' }],
  ['reagents.gst', { storage: 'sc' }], ['reagents.gsh', { storage: 'hc' }],
]);
export const sharedFileOf = (name) => SHARED_FILES.get(String(name).toLowerCase());

// A character folder's world map folder, which holds a folder per difficulty
// the character has played, with its map and quest files.
const WORLD_MAP = /^levels_world\d+\.map$/i;
const DIFF_FOLDERS = ['normal', 'elite', 'ultimate'];
const PLAYED_FILE = /^(map\.fow|quests\.gdd)$/i;
const passGone = (e) => {
  if (!e || e.name !== 'NotFoundError') throw e;
};

// The difficulties (0 Normal, 1 Elite, 2 Ultimate) whose folder under a world
// map folder holds a map or quest file.
async function playedDiffs(map) {
  const out = [];
  for await (const [name, sub] of map.entries()) {
    const d = DIFF_FOLDERS.indexOf(name.toLowerCase());
    if (d < 0 || sub.kind !== 'directory') continue;
    for await (const [file, h] of sub.entries()) {
      if (h.kind === 'file' && PLAYED_FILE.test(file)) {
        out.push(d);
        break;
      }
    }
  }
  return out;
}

// The same from an upload's relative paths, for every folder at once:
// folder → the difficulties it has played.
export function playedDiffsIn(paths) {
  const out = new Map();
  for (const p of paths) {
    const m = /^(.*)\/levels_world\d+\.map\/(normal|elite|ultimate)\/(map\.fow|quests\.gdd)$/i.exec(p);
    if (!m) continue;
    if (!out.has(m[1])) out.set(m[1], new Set());
    out.get(m[1]).add(DIFF_FOLDERS.indexOf(m[2].toLowerCase()));
  }
  return new Map([...out].map(([folder, diffs]) => [folder, [...diffs]]));
}

// One file a walk came upon: { path, folder, handle }, an account-wide file
// with its mode as `stash` or `storage`; null for a file sync doesn't read.
function foundFile(folder, name, handle) {
  const shared = sharedFileOf(name);
  if (!shared && !/\.gdc$/i.test(name)) return null;
  return { path: folder + '/' + name, folder, handle, ...shared };
}

// Each save found gets `played`, its folder's difficulties in `played`.
function withPlayed(found, played) {
  for (const f of found) if (!f.stash && !f.storage) f.played = played.get(f.folder) || [];
  return found;
}

// Every .gdc file and account-wide file under `dir`, depth first: { path,
// folder, handle }, a shared stash with `stash` (its mode), a material
// storage with `storage` (its mode), a save with `played` (the difficulties
// its folder holds map or quest files of). The folder is the path of
// directory names below `dir`, or `dir`'s own name for a file directly inside
// it. A sub-folder that goes while it is listed (the game deleting a
// character) is passed over; `dir` itself gone fails with the browser's
// NotFoundError. Past SCAN_ENTRIES entries looked at, the walk stops.
export async function scanFolder(dir) {
  const found = [];
  const played = new Map();  // folder → difficulties played
  let looked = 0;
  async function walk(h, path, depth) {
    for await (const [name, child] of h.entries()) {
      if (++looked > SCAN_ENTRIES) return;
      const folder = path || dir.name;
      if (child.kind === 'file') {
        const f = foundFile(folder, name, child);
        if (f) found.push(f);
      } else if (WORLD_MAP.test(name)) {
        const diffs = await playedDiffs(child).catch((e) => passGone(e) || []);
        played.set(folder, [...new Set([...(played.get(folder) || []), ...diffs])]);
      } else if (depth < SCAN_DEPTH && !SCAN_SKIP.test(name)) {
        await walk(child, path ? path + '/' + name : name, depth + 1).catch(passGone);
      }
    }
  }
  await walk(dir, '', 0);
  return withPlayed(found, played);
}

// What `scanFolder` finds, from the same walk made by the companion (its
// handles' `survey`): the files' paths under `dir`, the folders' played
// difficulties ("" for `dir` itself).
export function foundInListing(dir, listing) {
  const played = new Map(Object.entries(listing.played).map(([folder, diffs]) => [folder || dir.name, diffs]));
  const found = listing.files.map(([path, handle]) => {
    const cut = path.lastIndexOf('/');
    return foundFile(cut < 0 ? dir.name : path.slice(0, cut), path.slice(cut + 1), handle);
  });
  return withPlayed(found.filter(Boolean), played);
}
