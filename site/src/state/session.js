// What the page knows for this visit only, never stored: the two status
// lines as typed values (`sync`: the phase of the saves and its message;
// `game`: the gear data's message), whether the gear data is ready and
// knows the characters' items, the route, and whether the page shows as
// synced. `set(patch)` merges and tells the watchers once per task.
import { setApp } from '../shell/link.js';

const session = {
  // phase: "off" (not synced), "reading" (a first read under way) or "synced".
  sync: { phase: 'off', html: 'Not synced yet.', kind: '' },
  game: { html: 'Not loaded yet.', kind: '' },
  // errors: character id → why its gear couldn't be looked up; text(tag): the game's text
  gear: { ready: false, unmatched: false, errors: new Map(), text: () => '' },
  syncButtons: null, // which live sync buttons show: "off", "live" or "reconnect"
  gameButtons: null, // which game folder buttons show: "off", "on" or "reconnect"
  away: false,       // the companion stopped: the page stays as synced as it was
  synced: false,     // the page shows as synced (the hand-tracking buttons hide)
  route: 'tracker',  // "tracker", "fallen", "live", "journey", "left" or "all"
  softcore: [],      // the softcore saves read, as character records (`sync/softcore.js`)
  app: null,         // the companion's record, once companion mode starts
  reports: new Map(),  // folder key → what the last read of that save gave (`sync/read-report.js`)
  held: 0,           // counts the changes of the held items' names and the shared stashes
  unsaved: '',       // "Not saved yet: …" while a write of the state is refused; it stands in the characters' status line
};
const watchers = new Set();
let changedKeys = null;

export const now = () => session;

export function set(patch) {
  Object.assign(session, patch);
  if (changedKeys) {
    for (const k of Object.keys(patch)) changedKeys.add(k);
    return;
  }
  changedKeys = new Set(Object.keys(patch));
  queueMicrotask(() => {
    const keys = changedKeys;
    changedKeys = null;
    for (const w of watchers) if (w.keys.some((k) => keys.has(k))) w.fn(session);
  });
}

// Calls `fn(session)` after every task that changed any of `keys`.
export function watch(keys, fn) {
  const w = { keys, fn };
  watchers.add(w);
  return () => watchers.delete(w);
}

// Sets the characters' status line: `html` is markup (outside text escaped by
// the caller), `kind` the dot's colour ("live", "warn" or none). A read
// under way, or the companion away, leaves the page as synced as it was: the
// hand-tracking buttons don't flash in while a start reads the saves again.
export function setSync(phase, html, kind = '') {
  const synced = session.away ? session.synced : phase === 'synced' || (phase === 'reading' && session.synced);
  set({ sync: { phase, html, kind }, synced });
}

// Sets the gear data's status line, as `setSync` does the characters'.
export function setGame(html, kind = '') {
  set({ game: { html, kind } });
}

// Whether the first read of a save folder is under way.
export const savesReading = () => session.sync.phase === 'reading';

// Whether the saves are synced; while the companion is away, as they were.
export const savesSynced = () => (session.away ? session.synced : session.sync.phase === 'synced');

// The companion's record (`APP`) replaced, after a change of folders or a
// return; the app panel draws from it.
export function takeApp(info) {
  setApp(info);
  set({ app: info });
}
