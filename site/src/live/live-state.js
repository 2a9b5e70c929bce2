// What Live Play knows, owned here: the reading (`play.js`, `quests.js`)
// writes `LP` and says what it changed (`changed(...keys)`); the views watch
// those keys (`watchLive`) and draw. The view settings are stored under
// "ck-live" on every change; everything else lives as long as the window.
export function readStore(key) {
  try {
    return JSON.parse(localStorage.getItem(key));
  } catch {
    return null;
  }
}

// A failed write (storage full or off) only costs the cache.
export function writeStore(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {}
}

export const LP = {
  started: false,
  off: false,        // nothing to show: no companion, or no map data
  title: '',         // the heading in place of the area's name while there is none to follow
  line: { text: '' },  // the status line: { text }, { follow: true } or { failed: true }
  retryAt: 0,        // when a failed start tries again
  md: null,          // the map data
  levels: null,      // level file -> [x, z]
  set: (() => {
    const s = readStore('ck-live') || {};
    return { area: s.area || '', lastAuto: s.lastAuto || '', auto: s.auto !== false, char: s.char || '', pin: s.pin === true };
  })(),
  spot: null,        // last live position: gx, gy, ug, at
  following: null,   // name, diff, id
  chars: [],         // the tracker's characters, re-read every 30 s
  watched: [],       // per character and difficulty with a map.fow
  scanAt: 0,
  prevFog: {},       // per "char|diff": { front, cells: { region: cells } }
  regionCells: {},   // region -> cells of the newest fog read
  regionArea: {},    // "region|explored" -> area id or ''
  live: false,       // the last tick read the game
  source: '',        // 'live' or 'fog'
  region: '',
  dataTime: 0,
  gameMsg: '',
  fogErr: '',
  fogArea: '',       // where the followed character's newest fog read placed it
  fogTime: 0,        // that file's modification time
  fogAreaTime: 0,    // the modification time of the read that gave fogArea
  placedAt: 0,       // when what placed the view last was read: the live time, or the fog file's time
  pinNote: '',       // why the pin was taken off
  objPage: null,     // the object whose map page the player opened: area, obj
  startErr: '',
  quests: null,      // quest definitions by uid
  progress: null,
  progressKey: '',
  questErr: '',      // the progress file's
  defsErr: '',       // the quest definitions'
};

export function liveSettingsSave() {
  writeStore('ck-live', LP.set);
}

// What the views watch: "frame" (off, the map data's areas), "area" (the area
// shown and its page: every panel), "title", "status", "pin", "shrines", "quests".
const watchers = [];
let changedKeys = null;

// Tells the watchers of `keys` once, after this task's changes.
export function changed(...keys) {
  if (changedKeys) {
    for (const k of keys) changedKeys.add(k);
    return;
  }
  changedKeys = new Set(keys);
  queueMicrotask(() => {
    const ks = changedKeys;
    changedKeys = null;
    for (const w of watchers) if (w.keys.some((k) => ks.has(k))) draw(w);
  });
}

// A view that fails to draw says so in the status line, as a failed tick
// does, and the others still draw; a failing status line only logs, so it
// can't call itself again.
function draw(w) {
  try {
    w.fn(LP);
  } catch (e) {
    console.error(e);
    if (w.keys.includes('status')) return;
    LP.line = { text: 'Live Play hit a snag: ' + e.message };
    changed('status');
  }
}

// Calls `fn(LP)` after every task that changed any of `keys`.
export function watchLive(keys, fn) {
  watchers.push({ keys, fn });
}
