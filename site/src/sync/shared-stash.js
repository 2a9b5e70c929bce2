// The shared stashes sync follows beside the saves: each read is summarized
// into `SharedStash` for the held counts, and its items' names looked up.
import { GDStash } from '../shell/readers.js';
import { Game } from '../gear/game.js';
import { SharedStash } from '../tracker/held.js';
import { now, set } from '../state/session.js';

// True when the file was read (a damaged page only leaves its own items out).
// A file that can't be read keeps the last good reading, retried at the next
// check (the game may be writing it); with none, the counts say so.
export function readSharedStash(mode, buf) {
  let summary;
  try {
    summary = GDStash.summary(GDStash.parse(buf));
  } catch (e) {
    const last = SharedStash[mode];
    if (!last || last.error) {
      SharedStash[mode] = { error: e.message };
      set({ held: now().held + 1 });
    }
    return false;
  }
  SharedStash[mode] = summary;
  set({ held: now().held + 1 });
  Game.nameHeld(Object.keys(summary.held));
  return true;
}

// Forgets the stashes of the modes not among `files` (gone, or another folder).
export function keepSharedStashes(files) {
  for (const mode of Object.keys(SharedStash)) {
    if (SharedStash[mode] && !files.some((f) => f.stash === mode)) {
      SharedStash[mode] = null;
      set({ held: now().held + 1 });
    }
  }
}
