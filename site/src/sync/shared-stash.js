// The account-wide files sync follows beside the saves: the shared stashes
// and the Smuggler's material storage. Each read is summarized into
// `SharedStash` or `MaterialStorage` for the held counts, and its items'
// names looked up.
import { GDStash, GDStorage } from '../shell/readers.js';
import { Game } from '../gear/game.js';
import { MaterialStorage, SharedStash } from '../tracker/held.js';
import { now, set } from '../state/session.js';

const KINDS = { stash: [GDStash, SharedStash], storage: [GDStorage, MaterialStorage] };

// A file found by the folder scan with `stash` or `storage` (its mode).
export const isShared = (f) => !!(f.stash || f.storage);

// True when the file was read (a damaged tab or material only leaves its own
// items out). A file that can't be read keeps the last good reading, retried
// at the next check (the game may be writing it); with none, the counts say so.
export function readSharedFile(f, buf) {
  const kind = f.stash ? 'stash' : 'storage';
  const [reader, kept] = KINDS[kind];
  const mode = f[kind];
  let summary;
  try {
    summary = reader.summary(reader.parse(buf));
  } catch (e) {
    const last = kept[mode];
    if (!last || last.error) {
      kept[mode] = { error: e.message };
      set({ held: now().held + 1 });
    }
    return false;
  }
  kept[mode] = summary;
  set({ held: now().held + 1 });
  Game.nameHeld(Object.keys(summary.held));
  return true;
}

// Forgets the files of the modes not among `files` (gone, or another folder).
export function keepSharedFiles(files) {
  for (const [kind, [, kept]] of Object.entries(KINDS)) {
    for (const mode of Object.keys(kept)) {
      if (kept[mode] && !files.some((f) => f[kind] === mode)) {
        kept[mode] = null;
        set({ held: now().held + 1 });
      }
    }
  }
}
