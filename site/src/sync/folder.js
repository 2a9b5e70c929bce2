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

const SCAN_DEPTH = 5;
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

// Every .gdc file and account-wide file under `dir`, depth first: { path,
// folder, handle }, a shared stash with `stash` (its mode), a material
// storage with `storage` (its mode). The folder is the path of
// directory names below `dir`, or `dir`'s own name for a file directly inside
// it. A sub-folder that goes while it is listed (the game deleting a
// character) is passed over; `dir` itself gone fails with the browser's
// NotFoundError.
export async function scanFolder(dir) {
  const found = [];
  async function walk(h, path, depth) {
    for await (const [name, child] of h.entries()) {
      if (child.kind === 'file') {
        const shared = sharedFileOf(name);
        if (!shared && !/\.gdc$/i.test(name)) continue;
        const folder = path || dir.name;
        found.push({ path: folder + '/' + name, folder, handle: child, ...shared });
      } else if (depth < SCAN_DEPTH && !SCAN_SKIP.test(name)) {
        await walk(child, path ? path + '/' + name : name, depth + 1).catch((e) => {
          if (!e || e.name !== 'NotFoundError') throw e;
        });
      }
    }
  }
  await walk(dir, '', 0);
  return found;
}
