// Live Play: follows the character on the world map, live from the game's
// memory while it runs, else from the character's fog-of-war file, and
// shows the area with its map page, objects, shrines and quests.
import { $, esc } from '../shell/shared.js';
import { ADDR } from '../shell/settings.js';
import { APP, appFetch, appXhr } from '../shell/link.js';
import { LP, liveSettingsSave } from './state.js';
import { OVERWORLD, areaAt, buildMapData, largestArea, scriptValues } from './mapdata.js';
import { areaForRegion, locate } from './locate.js';
import { drawQuests, loadQuestDefs, questTick } from './quests.js';
import { drawShrines, rowsFor } from './panels.js';
import { fillLiveStatus } from './status.js';
import { isUnderground, levelToGlobal, normRegion, parseFow } from './world.js';
import { liveList, liveRead, loadLevels, loadMapTexts } from './files.js';

const TICK_MS = 2000;
const STATUS_MS = 5000;
const LIVE_RESCAN_MS = 30000;
const DIFF_FOLDERS = ['Normal', 'Elite', 'Ultimate'];
const HUBS = /^devil'?s crossing$/i;

const isHub = (area) => HUBS.test(area.name.trim());
const idNumber = (id) => String(id).replace(/^\D+/, '');

function setLiveStatus(text) {
  $('#lpStatus').textContent = text;
}

// Shows an area found automatically, unless it is a hub town or the user picked one.
function autoArea(area) {
  if (!area || isHub(area)) return;
  const show = LP.set.auto && LP.set.area !== area.id;
  if (LP.set.lastAuto === area.id && !show) return;
  LP.set.lastAuto = area.id;
  if (show) LP.set.area = area.id;
  liveSettingsSave();
  if (show) draw();
}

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
    const url = ADDR.worldMap + 'areas/' + idNumber(area.id);
    if (url !== LP.frameUrl) {
      LP.frameUrl = url;
      $('#lpMap').src = url;
    }
    $('#lpList').innerHTML = rowsFor(area);
  }
  drawShrines();
  drawQuests();
  drawPin();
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
function readChars() {
  const r = appXhr('/api/state');
  if (!r || r.status !== 200 || !r.responseText) return;
  try {
    const st = JSON.parse(r.responseText);
    if (st && Array.isArray(st.chars)) LP.chars = st.chars.filter((c) => c && typeof c === 'object');
  } catch {}
}

// Every synced living character's map.fow per difficulty.
async function rescan() {
  LP.scanAt = Date.now() + LIVE_RESCAN_MS;
  readChars();
  const watched = [];
  for (const c of LP.chars) {
    if (!c.link || String(c.link).includes('#fallen-')) continue;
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
  if (area) LP.fogArea = area;
  LP.fogTime = f.mtime;
  if (!LP.live) useFog();
}

// Without live data the newest fog read places the character; this also
// takes over at once when the game stops.
function useFog() {
  LP.source = 'fog';
  LP.dataTime = LP.fogTime;
  autoArea(LP.md.areas[LP.fogArea]);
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

function bindControls() {
  const pick = (id) => {
    LP.set.area = id;
    LP.set.auto = false;
    liveSettingsSave();
    draw();
    fillLiveStatus();
  };
  $('#lpPick').addEventListener('change', (e) => e.target.value && pick(e.target.value));
  $('#lpAuto').addEventListener('click', () => {
    LP.set.auto = true;
    if (LP.set.lastAuto) LP.set.area = LP.set.lastAuto;
    liveSettingsSave();
    draw();
    fillLiveStatus();
  });
  $('#lpPin').addEventListener('click', () => {
    LP.set.pin = !LP.set.pin;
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
      $('#lpMap').src = ADDR.worldMap + 'objects/' + idNumber(obj.dataset.obj);
      LP.frameUrl = '';
    }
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

async function loadMapData() {
  const t = await loadMapTexts();
  const data = scriptValues(t.data, ['maps', 'mapAreas', 'mapAreaShapes', 'mapObjects', 'mapTransitions']);
  const en = scriptValues(t.en, ['m_l10n_texts', 'm_l10n_texts.en']);
  const md = buildMapData(data, (en.m_l10n_texts && en.m_l10n_texts.en) || en['m_l10n_texts.en'] || {});
  if (!md.areaList.length) throw new Error('the map data holds no areas');
  return md;
}

export const LivePlay = {
  async start() {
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
    let failed = null;
    $('#lpPick').hidden = true;  // until there are areas to choose
    setLiveStatus('Loading map data…');
    try {
      LP.md = await loadMapData();
      fillPicker();
      $('#lpPick').hidden = false;
      draw();
      setLiveStatus("Reading the game's world map…");
      LP.levels = await loadLevels();
      setLiveStatus("Reading the game's quests…");
      await loadQuestDefs().catch((e) => {
        LP.defsErr = e.message;
      });
      setLiveStatus('Looking for your character…');
    } catch (e) {
      failed = e;
    }
    if (failed) {
      // Without map data there is nothing to choose or show.
      if (!LP.md) $('#liveView').classList.add('lp-off');
      $('#lpArea').textContent = 'Live Play isn\'t available';
      setLiveStatus("Live Play couldn't start: " + failed.message);
      return;
    }
    draw();
    tick();
    setInterval(tick, TICK_MS);
    setInterval(drawStatus, STATUS_MS);
  },
};
