// A stored state that doesn't parse would be overwritten by the next save,
// and in web mode it is the only copy. So it is put aside under a key of its
// own first; `shell/unreadable-note.js` tells the player, who can download it.
let unreadable = null;  // { text, error, key } of this load; key empty when it couldn't be kept

// Keeps `text` beside the state's own key `storeKey`, once: a reload that
// meets the same text again finds it kept already.
export function keepUnreadable(storeKey, text, error) {
  const prefix = storeKey + '-unreadable-';
  unreadable = { text, error, key: '' };
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(prefix) && localStorage.getItem(k) === text) unreadable.key = k;
    }
    if (!unreadable.key) {
      const key = prefix + Date.now();
      localStorage.setItem(key, text);
      unreadable.key = key;
    }
  } catch {}
}

// What this load put aside, or null.
export const unreadableCopy = () => unreadable;
