// Live Play: follows the character on the world map, live from the game's
// memory while it runs, else from the character's fog-of-war file, and
// shows the area with its map page, objects, shrines and quests.
import { $, esc } from '../shell/shared.js';
import { ADDR } from '../shell/settings.js';
import { APP, appFetch, appXhr } from '../shell/link.js';
import { LP, liveSettingsSave } from './live-state.js';
import { OVERWORLD, areaAt, largestArea } from './mapdata.js';
import { areaForRegion, locate } from './locate.js';
import { drawQuests, ensureQuestDefs, questTick } from './quests.js';
import { drawShrines, rowsFor } from './panels.js';
import { fillLiveStatus, noteLines } from './status.js';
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
const idNumber = (id) => String(id).replace(/^\D+/, '');

function setLiveStatus(text) {
  $('#lpStatus').innerHTML = `<div class="lp-line">${esc(text)}</div>` + noteLines();
}

// Shows an area found automatically, unless it is a hub town or the user picked one.
// The object page the player opened stays until the shown area changes.
function autoArea(area) {
  if (!area || isHub(area)) return;
  const show = LP.set.auto && LP.set.area !== area.id;
  if (LP.set.lastAuto === area.id && !show) return;
  LP.set.lastAuto = area.id;
  if (show) LP.set.area = area.id;
  liveSettingsSave();
  if (show) draw();
}

const areaPage = (area) => ADDR.worldMap + 'areas/' + idNumber(area.id);

function draw() {
  const md = LP.md;
  const area = md && md.areas[LP.set.area];
  $('#lpArea').textContent = area ? area.name : 'Waiting for your character to move…';
  $('#lpSub').textContent = area && area.map !== OVERWORLD ? md.maps[area.map].name : '';
  $('#lpAuto').hidden = LP.set.auto;
  $('#lpPick').value = area ? area.id : '';
  if (!area) {
    $('#lpList').innerHTML = '<p class="fine">Play a character and Live Play picks up the area you\'re in. You can also choose an area above.</p>';
  } else {
    if (LP.objPage && LP.objPage.area !== area.id) LP.objPage = null;
    const url = LP.objPage ? LP.objPage.url : areaPage(area);
    if (url !== LP.frameUrl) {
      LP.frameUrl = url;
      $('#lpMap').src = url;
    }
    $('#lpList').innerHTML = rowsFor(area);
    markShownObject();
  }
  drawShrines();
  drawQuests();
  drawPin();
}

// The object row whose map page the frame shows; clicking it again goes back to the area's page.
function markShownObject() {
  for (const row of document.querySelectorAll('#lpList [data-obj]')) {
    const on = !!LP.objPage && row.dataset.obj === LP.objPage.obj;
    row.classList.toggle('on', on);
    if (on) row.title = "Back to the area's map";
    else row.removeAttribute('title');
  }
}

function fillPicker() {
  const md = LP.md;
  const byName = (a, b) => a.name.localeCompare(b.name);
  const opt = (a, label) => `<option value="${esc(a.id)}">${esc(label)}</option>`;
  const over = md.areaList.filter((a) => a.map === OVERWORLD).sort(byName);
  const caves = md.areaList.filter((a) => a.map !== OVERWORLD).map((a) => ({ a, m: md.maps[a.map].name }))
    .sort((x, y) => x.m.localeCompare(y.m) || byName(x.a, y.a));
  $('#lpPick').innerHTML = '<option value="">Choose an area…</option>'
    + `<optgroup label="Overworld">${over.map((a) => opt(a, a.name)).join('')}</optgroup>`
    + `<optgroup label="Caves &amp; dungeons">${caves.map(({ a, m }) => opt(a, m === a.name ? m : m + ' – ' + a.name)).join('')}</optgroup>`;
}

// The status line, when a character is followed or the game is read.
function drawStatus() {
  if (!LP.following && !LP.live) return;
  fillLiveStatus();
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
  drawPin();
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
    drawShrines();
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
      drawShrines();  // restorations made in the main window
    }
    await fromGame();
    const w = pickWatch();
    ensureQuestDefs();
    if (!w) {
      LP.following = null;
      if (LP.live) fillLiveStatus();
      else setLiveStatus('Waiting for a synced character with explored map data…');
      return;
    }
    if (LP.following && (LP.following.id !== w.char || LP.following.diff !== w.diff)) LP.fogArea = '';
    await readFog(w);
    if (!LP.live && LP.source !== 'fog' && LP.fogTime) useFog();
    const changed = !LP.following || LP.following.id !== w.char || LP.following.diff !== w.diff;
    LP.following = { name: w.name, diff: w.diff, id: w.char };
    if (changed) draw();
    drawStatus();
    await questTick(w).catch((e) => {
      LP.questErr = e.message;
      drawQuests();
    });
  } catch (e) {
    setLiveStatus('Live Play hit a snag: ' + e.message);
  } finally {
    ticking = false;
  }
}

function showAds(on) {
  $('#lpAdBtn').textContent = on ? 'Hide ads' : 'Show ads';
  for (const c of document.querySelectorAll('.lp-cover')) c.hidden = on;
}

// Pinning keeps the view on one character even when another one plays.
function drawPin() {
  const b = $('#lpPin');
  const name = LP.set.pin ? (LP.chars.find((c) => c.id === LP.set.char) || {}).name : LP.following && LP.following.name;
  b.hidden = !name;
  b.textContent = (LP.set.pin ? 'Unpin ' : 'Pin ') + (name || '');
  b.title = LP.set.pin ? 'Follow whichever character plays' : 'Follow only this character, even when another one plays';
}

// The shrines left show in the tracker's window: the one that opened this
// live window, or this one when Live Play took its route; else a new one.
function openLeft(id) {
  const hash = '#left/' + id;
  if (!document.documentElement.classList.contains('livewin')) {
    location.hash = hash;
    return;
  }
  try {
    if (opener && !opener.closed && opener.location.origin === location.origin) {
      opener.location.hash = hash;
      opener.focus();
      return;
    }
  } catch {}  // an opener of another origin: a window of our own
  open(location.pathname + location.search + hash, '_blank');
}

function bindControls() {
  const pick = (id) => {
    LP.objPage = null;
    LP.set.area = id;
    LP.set.auto = false;
    liveSettingsSave();
    draw();
    fillLiveStatus();
  };
  $('#lpPick').addEventListener('change', (e) => e.target.value && pick(e.target.value));
  $('#lpAuto').addEventListener('click', () => {
    LP.objPage = null;
    LP.set.auto = true;
    if (LP.set.lastAuto) LP.set.area = LP.set.lastAuto;
    liveSettingsSave();
    draw();
    fillLiveStatus();
  });
  $('#lpPin').addEventListener('click', () => {
    LP.set.pin = !LP.set.pin;
    LP.pinNote = '';
    if (LP.set.pin && LP.following) LP.set.char = LP.following.id;
    liveSettingsSave();
    drawPin();
    tick();
  });
  $('#lpList').addEventListener('click', (e) => {
    const cave = e.target.closest('[data-cave]');
    const obj = e.target.closest('[data-obj]');
    if (cave) {
      const a = largestArea(LP.md, cave.dataset.cave);
      if (a) pick(a.id);
    } else if (obj) {
      const id = obj.dataset.obj;
      LP.objPage = LP.objPage && LP.objPage.obj === id ? null
        : { area: LP.set.area, obj: id, url: ADDR.worldMap + 'objects/' + idNumber(id) };
      draw();
    }
  });
  $('#lpShrines').addEventListener('click', (e) => {
    const b = e.target.closest('[data-left-open]');
    if (b) openLeft(b.dataset.leftOpen);
  });
  $('#lpQuests').addEventListener('click', (e) => {
    const q = e.target.closest('[data-quest]');
    if (!q) return;
    LP.openQuests[q.dataset.quest] = !LP.openQuests[q.dataset.quest];
    drawQuests();
  });
  // toggle doesn't bubble: caught on the way down.
  $('#liveView').addEventListener('toggle', (e) => {
    const sec = e.target.dataset && e.target.dataset.sec;
    if (sec) LP.sections[sec] = e.target.open;
  }, true);
  $('#lpAdBtn').addEventListener('click', () => {
    const on = localStorage.getItem('ck-showads') !== '1';
    try {
      localStorage.setItem('ck-showads', on ? '1' : '0');
    } catch {}
    showAds(on);
  });
  showAds(localStorage.getItem('ck-showads') === '1');
}

// A failed start waits, showing when it tries again, unless "Try again" is pressed first.
const retry = { delay: RETRY_FIRST_MS, at: 0, timer: 0, clock: 0, loading: false, done: false };

function drawStartFailure() {
  const s = Math.max(0, Math.ceil((retry.at - Date.now()) / 1000));
  $('#lpStatus').innerHTML = `<div class="lp-line lp-error">${esc("Live Play couldn't start: " + LP.startErr)}</div>`
    + `<div class="lp-line"><span>Trying again in ${s} s.</span>`
    + '<button class="btn small" type="button" data-retry>Try again</button></div>';
}

// Map data and level table (what's loaded stays loaded), then the ticks.
async function load() {
  if (retry.loading || retry.done) return;
  retry.loading = true;
  clearTimeout(retry.timer);
  clearInterval(retry.clock);
  $('#lpArea').textContent = 'Loading…';
  setLiveStatus('Loading map data…');
  try {
    if (!LP.md) {
      LP.md = await loadMapData();
      fillPicker();
      $('#lpPick').hidden = false;
      $('#liveView').classList.remove('lp-off');
      draw();
    }
    setLiveStatus("Reading the game's world map…");
    LP.levels = await loadLevels();
    setLiveStatus("Reading the game's quests…");
    await ensureQuestDefs();
    setLiveStatus('Looking for your character…');
  } catch (e) {
    // Without map data there is nothing to choose or show.
    if (!LP.md) $('#liveView').classList.add('lp-off');
    $('#lpArea').textContent = 'Live Play isn\'t available';
    LP.startErr = e.message;
    retry.at = Date.now() + retry.delay;
    retry.timer = setTimeout(load, retry.delay);
    retry.delay = Math.min(retry.delay * 2, RETRY_MAX_MS);
    retry.clock = setInterval(drawStartFailure, 1000);
    drawStartFailure();
    return;
  } finally {
    retry.loading = false;
  }
  LP.startErr = '';
  retry.done = true;
  draw();
  tick();
  setInterval(tick, TICK_MS);
  setInterval(drawStatus, STATUS_MS);
}

export const LivePlay = {
  start() {
    if (LP.started) return;
    LP.started = true;
    if (!APP) {
      $('#liveView').classList.add('lp-off');
      $('#lpArea').textContent = 'Live Play needs the app';
      setLiveStatus('Live Play reads the game and its files through the Cairnkeeper app. Open it from the app\'s window.');
      return;
    }
    bindControls();
    readChars();
    $('#lpPick').hidden = true;  // until there are areas to choose
    $('#lpStatus').addEventListener('click', (e) => {
      if (e.target.closest('[data-retry]')) load();
    });
    load();
  },
};
