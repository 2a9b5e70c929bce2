// A grave's last save: kept when sync lays a character in the Hall (or, for
// a grave that has none yet, when its dead save is read again), downloaded
// from the grave and from the build dialog.
import { downloadBlob, toast } from '../shell/shared.js';
import { get, update } from '../state/store.js';
import { dropGraveSave, graveSave, keepGraveSave } from './grave-saves.js';
import { graveFileName } from './file-name.js';

const keeping = new Set();  // graves whose save is on its way

// Sync's hook: `graves` are [c, buf, mod], the saves just read for the
// fallen characters `c`. Those that have none kept yet get theirs, all in
// one change once every one of them is kept or has failed.
export function keepLastSaves(graves) {
  const todo = graves.filter(([c]) => !c.keptSave && !keeping.has(c.id));
  if (!todo.length) return;
  for (const [c] of todo) keeping.add(c.id);
  Promise.all(todo.map(([c, buf, mod]) => keepGraveSave(c, buf, mod).then((kept) => [c, kept], (e) => {
    toast(`Couldn't keep ${c.name}'s last save: ${e.message}`);
    return null;
  }).finally(() => keeping.delete(c.id)))).then((done) => {
    const chars = new Set(get().chars);
    const kept = done.filter(Boolean);
    // Laid to rest while its save was on the way: the copy goes too.
    for (const [c] of kept) if (!chars.has(c)) dropLastSave(c);
    const held = kept.filter(([c]) => chars.has(c));
    if (held.length) {
      update(() => {
        for (const [c, record] of held) c.keptSave = record;
      });
    }
  });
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
