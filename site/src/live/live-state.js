// The live view's state, shared by its files. The view settings are stored
// under "ck-live" on every change; everything else lives as long as the window.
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
  objPage: null,     // the object page the player opened: area, obj, url
  startErr: '',
  quests: null,      // quest definitions by uid
  progress: null,
  progressKey: '',
  questErr: '',      // the progress file's
  defsErr: '',       // the quest definitions'
  openQuests: {},    // journal entries the user opened
  sections: {},      // open state of collapsible sections the user changed
  frameUrl: '',
};

export function liveSettingsSave() {
  writeStore('ck-live', LP.set);
}
