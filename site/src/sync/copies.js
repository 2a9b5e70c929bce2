// Save copies: every save read cleanly is kept in the browser store under
// "save:<folder key>", so that a later visit shows the characters before any
// folder is connected, and a newer reader can read them again.
import { Sync } from './sync.js';
import { esc } from '../shell/shared.js';
import { ingest } from './ingest.js';
import { kv } from './store.js';
import { render } from '../tracker/view.js';
import { renderDetails } from './details.js';
import { setStatus } from './status-line.js';

const COPY_FIRST = 'save:';
const COPY_LAST = 'save:\uffff';

// A store that doesn't answer loses the copy, nothing else.
export function keepCopy(key, buf, mod) {
  kv.put(COPY_FIRST + key, { folder: key, mod, buf, at: Date.now() }).catch(() => {});
}

// Reads every copy again; gives their number.
export async function replay() {
  let copies;
  try {
    copies = await kv.values(COPY_FIRST, COPY_LAST);
  } catch {
    return 0;
  }
  if (!copies.length) return 0;
  Sync.replaying = true;
  try {
    for (const c of copies) ingest(c.folder, c.buf, c.mod);
  } finally {
    Sync.replaying = false;
  }
  const n = copies.length;
  const at = new Date(Math.max(...copies.map((c) => c.at || 0))).toLocaleString();
  setStatus('sync', `Showing ${n} saved character file${n === 1 ? '' : 's'} from ${esc(at)}. Connect or load your saves again to update.`);
  render();
  renderDetails();
  return n;
}

// Deletes every copy, one by one; gives their number.
export async function forgetCopies() {
  const keys = await kv.keys(COPY_FIRST, COPY_LAST);
  for (const k of keys) await kv.del(k);
  return keys.length;
}
