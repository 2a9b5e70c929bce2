// The kept save copies read again at start, before any folder is connected
// (or where none can be), so that the characters show as last read. A copy
// whose read the stored state still holds is taken from that read, unread;
// the others are read again together, as one change.
import { esc } from '../shell/shared.js';
import { get } from '../state/store.js';
import { ingestAll, keptStamps, takeKeptReads } from './ingest.js';
import { keptCopies, keptReads } from './copies.js';
import { setSync } from '../state/session.js';

// Reads every copy again; gives their number.
export async function replay() {
  let taken;
  let copies;
  try {
    const reads = await keptReads();
    const stamps = keptStamps(get(), reads);
    taken = new Map([...reads].filter(([key]) => stamps.has(key)));
    // The bytes are fetched only when some copy's read doesn't stand (or,
    // kept by an older page, there is none).
    const stand = reads.size > 0 && taken.size === reads.size;
    copies = stand ? [] : (await keptCopies()).filter((c) => stamps.get(c.folder) !== c.mod);
  } catch {
    return 0;
  }
  takeKeptReads(taken);
  copies.sort((a, b) => b.mod - a.mod);
  ingestAll(copies.map((c) => ({ folder: c.folder, buf: c.buf, mod: c.mod, at: c.at })), { replay: true });
  const n = taken.size + copies.length;
  if (!n) return 0;
  const at = new Date(Math.max(...[...taken.values(), ...copies].map((c) => c.at || 0))).toLocaleString();
  setSync('synced', `Showing ${n} saved character file${n === 1 ? '' : 's'} from ${esc(at)}. Connect or load your saves again to update.`);
  return n;
}
