// Live Play: follows the character on the world map, live from the game's
// memory while it runs, else from the character's fog-of-war file, and
// knows the area to show with its map page, objects, shrines and quests.
// It writes what it learns into `LP` and says what changed; the views
// (`area-view`, `panels`, `quest-list`, `status`) draw it.
import { APP, appFetch, appXhr } from '../shell/link.js';
import { LP, changed, liveSettingsSave } from './live-state.js';
import { areaAt, largestArea } from './mapdata.js';
import { areaForRegion, locate } from './locate.js';
import { ensureQuestDefs, questTick } from './quests.js';
import { isUnderground, levelToGlobal, normRegion, parseFow } from './world.js';
import { liveList, liveRead, loadLevels, loadMapData } from './files.js';

const TICK_MS = 2000;
const RETRY_FIRST_MS = 5000;  // a failed start tries again, waiting twice as long each time
const RETRY_MAX_MS = 300000;
const STATUS_MS = 5000;
const LIVE_RESCAN_MS = 30000;
const DIFF_FOLDERS = ['Normal', 'Elite', 'Ultimate'];
const HUBS = /^devil'?s crossing$/i;

const isHub = (area) => HUBS.test(area.name.trim());

// The status line: a message, or who is followed and from where.
function say(text) {
  LP.line = { text };
  changed('status');
}
function showFollow() {
  LP.line = { follow: true };
  changed('status');
}

// The area shown, or its page, changed: every panel draws again.
function showArea() {
  LP.title = '';
  changed('area');
}
function setTitle(text) {
  LP.title = text;
  changed('title');
}

// Shows an area found automatically, unless it is a hub town or the user picked one.
function autoArea(area) {
  if (!area || isHub(area)) return;
  const show = LP.set.auto && LP.set.area !== area.id;
  if (LP.set.lastAuto === area.id && !show) return;
  LP.set.lastAuto = area.id;
  if (show) {
    LP.set.area = area.id;
    // The object page the player opened stays until the shown area changes.
    if (LP.objPage && LP.objPage.area !== area.id) LP.objPage = null;
  }
  liveSettingsSave();
  if (show) showArea();
}

// The status line, when a character is followed or the game is read.
function refreshStatus() {
  if (LP.following || LP.live) showFollow();
}

// The tracker state as the main window keeps it, read again every 30 s.
// True when it was read.
function readChars() {
  const r = appXhr('/api/state');
  if (!r || r.status !== 200 || !r.responseText) return false;
  try {
    const st = JSON.parse(r.responseText);
    if (!st || !Array.isArray(st.chars)) return false;
    LP.chars = st.chars.filter((c) => c && typeof c === 'object');
    return true;
  } catch {
    return false;
  }
}

// A synced character that isn't a fallen record: one whose fog files are watched.
const followable = (c) => !!c.link && !String(c.link).includes('#fallen-');

// A pinned character that the tracker no longer follows (deleted, fallen, its
// save unlinked) would hold the view on nothing: unpinned, with a note.
function unpinUntracked() {
  if (!LP.set.pin || LP.chars.some((c) => c.id === LP.set.char && followable(c))) return;
  const c = LP.chars.find((x) => x.id === LP.set.char);
  LP.pinNote = c && c.name ? `Unpinned ${c.name}, who is no longer tracked.` : 'Unpinned a character that is no longer tracked.';
  LP.set.pin = false;
  liveSettingsSave();
  changed('pin');
}

// Every synced living character's map.fow per difficulty.
async function rescan() {
  LP.scanAt = Date.now() + LIVE_RESCAN_MS;
  if (readChars()) unpinUntracked();
  const watched = [];
  for (const c of LP.chars) {
    if (!followable(c)) continue;
    const base = c.link + '/levels_world001.map';
    const subs = await liveList('saves', base).catch(() => []);
    for (const d of subs) {
      if (!d.dir || !DIFF_FOLDERS.includes(d.name)) continue;
      const files = await liveList('saves', base + '/' + d.name).catch(() => []);
      const f = files.find((e) => !e.dir && e.name.toLowerCase() === 'map.fow');
      if (f) watched.push({ char: c.id, name: c.name, diff: d.name, path: `${base}/${d.name}/${f.name}`, mtime: f.mtime, readAt: null });
    }
  }
  LP.watched = watched;
}

// The file modified last, among the pinned character's when pinning is on.
function pickWatch() {
  let best = null;
  for (const w of LP.watched) {
    if (LP.set.pin && w.char !== LP.set.char) continue;
    if (!best || w.mtime > best.mtime) best = w;
  }
  return best;
}

// The live reading: region and position from the game.
async function fromGame() {
  LP.live = false;
  try {
    const r = await appFetch('/api/where');
    const w = await r.json();
    if (!w.ok) {
      LP.gameMsg = w.error || '';
      return;
    }
    const region = normRegion(LP.levels, w.region);
    if (!region) {
      LP.gameMsg = 'unknown region ' + w.region;
      return;
    }
    const md = LP.md;
    const lv = LP.levels[region];
    const [x, , z] = Array.isArray(w.pos) ? w.pos : [];
    let area = null;
    if (Number.isFinite(x) && Number.isFinite(z) && Math.abs(x - 32) < 200 && Math.abs(z - 32) < 200) {
      const [gx, gy] = levelToGlobal(lv[0] + 32 - x, lv[1] + z - 32);
      const ug = isUnderground(region);
      area = areaAt(md, gx, gy, ug);
      LP.spot = { gx, gy, ug, at: Date.now() };
    }
    if (!area) area = md.areas[areaForRegion(md, LP.levels, region, LP.regionCells, LP.regionArea)] || null;
    LP.gameMsg = '';
    LP.placedAt = Date.now();
    autoArea(area);
    LP.live = true;
    LP.source = 'live';
    LP.region = region;
    LP.dataTime = Date.now();
    changed('shrines');
  } catch (e) {
    LP.gameMsg = e.message;
  }
}

// Reads the followed map.fow when it changed and places the character by it.
async function readFog(w) {
  const dir = w.path.slice(0, w.path.lastIndexOf('/'));
  const f = (await liveList('saves', dir)).find((e) => !e.dir && e.name.toLowerCase() === 'map.fow');
  const key = w.char + '|' + w.diff;
  if (!f || (f.mtime === w.readAt && LP.prevFog[key])) return;
  w.readAt = f.mtime;
  w.mtime = Math.max(w.mtime, f.mtime);
  let regions;
  try {
    regions = parseFow((await liveRead(dir + '/' + f.name)).bytes);
  } catch (e) {
    LP.fogErr = `Couldn't read the explored map of ${w.name} (${w.diff}): ${e.message}`;
    return;
  }
  LP.fogErr = '';
  const { area, read } = locate(LP.md, LP.levels, regions, LP.prevFog[key] || null, LP.regionCells);
  LP.prevFog[key] = read;
  if (area) {
    LP.fogArea = area;
    LP.fogAreaTime = f.mtime;
  }
  LP.fogTime = f.mtime;
  if (!LP.live) useFog();
}

// Without live data the newest fog read places the character; this also
// takes over at once when the game stops or shows a loading screen. Only a
// read newer than what placed the view last moves it: the followed file may
// have been written long before the live reading that came after it.
function useFog() {
  LP.source = 'fog';
  LP.dataTime = LP.fogTime;
  if (LP.fogArea && LP.fogAreaTime > LP.placedAt) {
    LP.placedAt = LP.fogAreaTime;
    autoArea(LP.md.areas[LP.fogArea]);
  }
  liveSettingsSave();
}

let ticking = false;
async function tick() {
  if (ticking) return;
  ticking = true;
  try {
    if (Date.now() >= LP.scanAt) {
      await rescan();
      changed('shrines');  // restorations made in the main window
    }
    await fromGame();
    const w = pickWatch();
    ensureQuestDefs();
    if (!w) {
      LP.following = null;
      if (LP.live) showFollow();
      else say('Waiting for a synced character with explored map data…');
      return;
    }
    if (LP.following && (LP.following.id !== w.char || LP.following.diff !== w.diff)) LP.fogArea = '';
    await readFog(w);
    if (!LP.live && LP.source !== 'fog' && LP.fogTime) useFog();
    const switched = !LP.following || LP.following.id !== w.char || LP.following.diff !== w.diff;
    LP.following = { name: w.name, diff: w.diff, id: w.char };
    if (switched) showArea();
    refreshStatus();
    await questTick(w).catch((e) => {
      LP.questErr = e.message;
      changed('quests');
    });
  } catch (e) {
    say('Live Play hit a snag: ' + e.message);
  } finally {
    ticking = false;
  }
}

// What the player asks of Live Play through the view (`area-view.js`).
export const liveHandlers = {
  // An area chosen by hand stays until "Follow my character".
  pick(id) {
    LP.objPage = null;
    LP.set.area = id;
    LP.set.auto = false;
    liveSettingsSave();
    showArea();
    showFollow();
  },
  follow() {
    LP.objPage = null;
    LP.set.auto = true;
    if (LP.set.lastAuto) LP.set.area = LP.set.lastAuto;
    liveSettingsSave();
    showArea();
    showFollow();
  },
  // Pinning keeps the view on one character even when another one plays.
  pin() {
    LP.set.pin = !LP.set.pin;
    LP.pinNote = '';
    if (LP.set.pin && LP.following) LP.set.char = LP.following.id;
    liveSettingsSave();
    changed('pin');
    tick();
  },
  cave(mapId) {
    const a = largestArea(LP.md, mapId);
    if (a) liveHandlers.pick(a.id);
  },
  // An object's map page, or the area's again when it shows already.
  object(id) {
    LP.objPage = LP.objPage && LP.objPage.obj === id ? null : { area: LP.set.area, obj: id };
    showArea();
  },
  retry: () => load(),
};

// A failed start waits, showing when it tries again, unless "Try again" is pressed first.
const retry = { delay: RETRY_FIRST_MS, timer: 0, clock: 0, loading: false, done: false };

// The failed start, its countdown drawn again every second.
function showStartFailure() {
  LP.line = { failed: true };
  changed('status');
}

// Map data and level table (what's loaded stays loaded), then the ticks.
async function load() {
  if (retry.loading || retry.done) return;
  retry.loading = true;
  clearTimeout(retry.timer);
  clearInterval(retry.clock);
  setTitle('Loading…');
  say('Loading map data…');
  try {
    if (!LP.md) {
      LP.md = await loadMapData();
      LP.off = false;
      changed('frame');
      showArea();
    }
    say("Reading the game's world map…");
    LP.levels = await loadLevels();
    say("Reading the game's quests…");
    await ensureQuestDefs();
    say('Looking for your character…');
  } catch (e) {
    // Without map data there is nothing to choose or show.
    if (!LP.md) {
      LP.off = true;
      changed('frame');
    }
    setTitle('Live Play isn\'t available');
    LP.startErr = e.message;
    LP.retryAt = Date.now() + retry.delay;
    retry.timer = setTimeout(load, retry.delay);
    retry.delay = Math.min(retry.delay * 2, RETRY_MAX_MS);
    retry.clock = setInterval(showStartFailure, 1000);
    showStartFailure();
    return;
  } finally {
    retry.loading = false;
  }
  LP.startErr = '';
  retry.done = true;
  showArea();
  tick();
  setInterval(tick, TICK_MS);
  setInterval(refreshStatus, STATUS_MS);
}

export const LivePlay = {
  start() {
    if (LP.started) return;
    LP.started = true;
    if (!APP) {
      LP.off = true;
      changed('frame');
      setTitle('Live Play needs the app');
      say('Live Play reads the game and its files through the Cairnkeeper app. Open it from the app\'s window.');
      return;
    }
    readChars();
    changed('frame');  // the picker hides until there are areas to choose
    load();
  },
};
