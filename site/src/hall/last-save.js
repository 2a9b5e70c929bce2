// A grave's last save: kept when sync lays a character in the Hall (or, for
// a grave that has none yet, when its dead save is read again), downloaded
// from the grave and from the build dialog.
import { downloadBlob, toast } from '../shell/shared.js';
import { get, update } from '../state/store.js';
import { dropGraveSave, graveSave, keepGraveSave } from './grave-saves.js';
import { graveFileName } from './file-name.js';

const keeping = new Set();  // graves whose save is on its way

// Sync's hook: `buf` is the save just read for the fallen character `c`.
export function keepLastSave(c, buf, mod) {
  if (c.keptSave || keeping.has(c.id)) return;
  keeping.add(c.id);
  keepGraveSave(c, buf, mod).then((kept) => {
    // Laid to rest while its save was on the way: the copy goes too.
    if (!get().chars.includes(c)) return dropLastSave(c);
    update(() => {
      c.keptSave = kept;
    });
  }, (e) => toast(`Couldn't keep ${c.name}'s last save: ${e.message}`)).finally(() => keeping.delete(c.id));
}

// The kept save goes with a grave laid to rest.
export function dropLastSave(c) {
  return dropGraveSave(c.id).catch((e) => toast(`Couldn't remove ${c.name}'s kept save: ${e.message}`));
}

// Downloads the kept save of the grave `id` (from the grave and the build dialog).
export async function downloadLastSave(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c) return;
  try {
    const bytes = await graveSave(id);
    if (!bytes) return toast(`${c.name}'s last save isn't kept here`);
    downloadBlob(new Blob([bytes], { type: 'application/octet-stream' }), graveFileName(c, 'gdc'));
  } catch (e) {
    toast(`Couldn't get ${c.name}'s last save: ${e.message}`);
  }
}
