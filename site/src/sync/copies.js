// Save copies: every save read cleanly is kept in the browser store under
// "save:<folder key>", so that a later visit shows the characters before any
// folder is connected, and a newer reader can read them again
// (`sync/replay.js`).
import { kv } from '../shell/browser-kv.js';

const COPY_FIRST = 'save:';
const COPY_LAST = 'save:\uffff';

// A store that doesn't answer loses the copy, nothing else.
export function keepCopy(key, buf, mod) {
  kv.put(COPY_FIRST + key, { folder: key, mod, buf, at: Date.now() }).catch(() => {});
}

// Every copy kept: { folder, mod, buf, at }.
export function keptCopies() {
  return kv.values(COPY_FIRST, COPY_LAST);
}

// Deletes every copy, one by one; gives their number.
export async function forgetCopies() {
  const keys = await kv.keys(COPY_FIRST, COPY_LAST);
  for (const k of keys) await kv.del(k);
  return keys.length;
}
