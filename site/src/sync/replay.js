// The kept save copies read again at start, before any folder is connected
// (or where none can be), so that the characters show as last read.
import { esc } from '../shell/shared.js';
import { ingest } from './ingest.js';
import { keptCopies } from './copies.js';
import { setSync } from '../state/session.js';

// Reads every copy again; gives their number.
export async function replay() {
  let copies;
  try {
    copies = await keptCopies();
  } catch {
    return 0;
  }
  if (!copies.length) return 0;
  for (const c of copies) ingest(c.folder, c.buf, c.mod, { replay: true });
  const n = copies.length;
  const at = new Date(Math.max(...copies.map((c) => c.at || 0))).toLocaleString();
  setSync('synced', `Showing ${n} saved character file${n === 1 ? '' : 's'} from ${esc(at)}. Connect or load your saves again to update.`);
  return n;
}
