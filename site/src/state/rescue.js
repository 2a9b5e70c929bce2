// A stored state that doesn't parse would be overwritten by the next save,
// and in web mode it is the only copy. So it is put aside in this browser's
// store first (`browser-copy.keepAside`); `shell/unreadable-note.js` tells
// the player, who can download it.
import { keepAside } from './browser-copy.js';

let unreadable = null;  // { text, error, key } of this load; key empty when it couldn't be kept

// Keeps `text` aside, once: a reload that meets the same text again finds it
// kept already. Settles once it is kept, or couldn't be.
export async function keepUnreadable(text, error) {
  unreadable = { text, error, key: '' };
  try {
    unreadable.key = await keepAside(text);
  } catch {}  // no room: the note offers the download instead
}

// What this load put aside, or null.
export const unreadableCopy = () => unreadable;
