// The "Shrines left" view (route "#left/<id>"): every shrine one character
// still has to restore, on a map the page draws itself from the relayed map
// data, with what each asks and what the character holds, and the list of
// them by act beside it. It draws from what `initLeft` is handed (the
// characters, the tracker's options, the held counts, the map data's
// loader, the tick), redraws with every change of the state (so a sync that restores a
// shrine turns its marker), and keeps the map, difficulty, zoom and place
// per character in this browser ("ck-left").
import { $, esc } from '../shell/shared.js';
import { DIFFS } from '../tracker/catalogue.js';
import { readStore, writeStore } from '../live/live-state.js';
import { tabFor } from '../state/selection.js';
import { subscribe } from '../state/store.js';
import { watch } from '../state/session.js';
import { actLine, asks, difficultyLine, hiddenSecrets, leftSummary, shrineState, visibleShrines } from './shrines.js';
import { clampView, extentOf, fitView, viewBox, zoomAt } from './geometry.js';
import { markersSVG, outlinesSVG, pickHTML, rowHTML } from './markup.js';
import { pickerMaps, placeOn } from './place.js';
import { bindPanZoom } from './panzoom.js';

const ROUTE = /^#left\/([0-9a-z]+)$/;
const STORE_KEY = 'ck-left';
const PICK_ZOOM = 4;
const BUTTON_ZOOM = 1.6;
const NARROW = matchMedia('(max-width: 560px)');

export const leftId = (hash) => (ROUTE.exec(hash) || [])[1] || null;

let deps = null;
const data = { md: null, loading: false, error: '' };
// The drawn map and what is on screen: the character and map it was built
// for, the view, its extent, the stage's size, the picked shrine and the
// note under it, whether the offerings held none of were unfolded by hand,
// the picker's options.
const ui = { char: '', mapId: '', view: null, ext: null, size: [0, 0], frame: 0, picked: 0, note: '', placed: null, noneOpen: null, options: '' };
const kept = readStore(STORE_KEY) || {};
// The stage's size, read again when it changes.
const resized = new ResizeObserver(() => {
  const stage = $('#lfStage');
  if (!stage) return;
  ui.size = [stage.clientWidth, stage.clientHeight];
  if (ui.view) paint();
});

function settingsOf(c) {
  const s = kept[c.id] || {};
  const diff = DIFFS.some((d) => d.key === s.diff) ? s.diff : tabFor(c);
  return { diff, map: typeof s.map === 'string' ? s.map : '', view: s.view && typeof s.view === 'object' ? s.view : null };
}

function keep(c, patch) {
  kept[c.id] = { ...settingsOf(c), ...patch };
  writeStore(STORE_KEY, kept);
}

const current = () => {
  const id = leftId(location.hash);
  return (id && deps.chars().find((x) => x && x.id === id)) || null;
};

function skeleton(el) {
  el.innerHTML = `<div class="lf-head"><div class="lf-title" id="lfTitle"></div>
      <div class="lf-controls"><div class="tabs" id="lfTabs" role="tablist" aria-label="Difficulty"></div>
        <select id="lfMapPick" aria-label="Map" hidden></select></div></div>
    <div class="lf-sum" id="lfSum"></div>
    <div class="lf-grid">
      <div class="card lf-mapcol">
        <div class="lf-stage" id="lfStage"></div>
        <div class="lf-legend" id="lfLegend"></div>
      </div>
      <div class="lf-side">
        <div class="card lf-pick" id="lfPick"></div>
        <div class="card lf-acts" id="lfActs"></div>
        <div class="card lf-off" id="lfOff" hidden></div>
      </div>
    </div>`;
  ui.mapId = '';
  ui.options = '';
  resized.disconnect();
  resized.observe($('#lfStage'));
}

// The view box for the current view, at most once a frame while moving.
function paint() {
  ui.frame = 0;
  const svg = $('#lfSvg');
  const [w, h] = ui.size;
  if (!svg || !w || !h) return;
  const vb = viewBox(ui.view, ui.ext, w, h);
  svg.setAttribute('viewBox', vb.map((n) => n.toFixed(2)).join(' '));
  svg.style.setProperty('--k', (vb[2] / w).toFixed(5));
}
function show(v) {
  ui.view = v;
  if (!ui.frame) ui.frame = requestAnimationFrame(paint);
}

function loadMap() {
  if (data.md || data.loading || data.error || !deps.appMode()) return;
  data.loading = true;
  deps.loadMap().then((md) => {
    data.md = md;
  }, (e) => {
    data.error = e.message || String(e);
  }).finally(() => {
    data.loading = false;
    renderLeft();
  });
}

function drawHead(c, set, opts) {
  const fallen = c.status === 'fallen';
  const badge = fallen ? '<span class="badge fallen">Fallen</span>' : c.link ? '<span class="tag synced" title="Updated from your save files">SYNCED</span>' : '';
  $('#lfTitle').innerHTML = `<span class="lf-label">Shrines left</span><h1>${esc(c.name)}</h1>${badge}`;
  $('#lfTabs').innerHTML = DIFFS.map((d) => {
    const left = visibleShrines(d.key, opts).filter((s) => shrineState(c, d.key, s) !== 'restored').length;
    return `<button type="button" role="tab" data-lfdiff="${d.key}" aria-selected="${d.key === set.diff}">${d.label}<span class="count">${left} left</span></button>`;
  }).join('');
}

function drawSummary(c, set, opts, sum, held) {
  const label = DIFFS.find((d) => d.key === set.diff).label;
  let html = `<p class="lf-total">${esc(difficultyLine(sum, label))}</p>`;
  if (sum.known && sum.noneHeld.length) {
    // Folded on a phone, so that the map stays on the first screen; the player's choice holds for the visit.
    const open = ui.noneOpen ?? !NARROW.matches;
    const n = sum.noneHeld.length;
    html += `<details class="lf-none"${open ? ' open' : ''}><summary>You hold none of ${n === 1 ? '1 offering' : `${n} offerings`} still asked for</summary>`
      + `<p>${sum.noneHeld.map((x) => `<b>${esc(x)}</b>`).join(', ')}</p></details>`;
  }
  for (const note of deps.heldNotes(held)) html += `<p class="fine">${esc(note)}</p>`;
  const secret = hiddenSecrets(set.diff, opts);
  if (secret) html += `<p class="fine">${secret === 1 ? '1 secret shrine is' : `${secret} secret shrines are`} left out while “Show secret areas” is off in the tracker.</p>`;
  if (c.status === 'fallen') html += `<p class="fine">† ${esc(c.name)} has fallen: this map is read-only.</p>`;
  $('#lfSum').innerHTML = html;
}

// The stage without a map: why, and what to do.
function stageNote(html) {
  ui.mapId = '';
  ui.placed = null;
  $('#lfMapPick').hidden = true;
  $('#lfLegend').innerHTML = '';
  $('#lfStage').innerHTML = `<div class="lf-nomap" role="status">${html}</div>`;
}

function drawMap(c, set, shown) {
  if (!deps.appMode()) return stageNote('<p><b>The map needs the Cairnkeeper app</b></p><p class="fine">Every shrine left is listed beside it.</p>');
  if (data.error) {
    // The relay's own text says the same as the first line; any other is the reason.
    const why = /internet connection/i.test(data.error) ? '' : `<p class="fine">${esc(data.error)}</p>`;
    return stageNote(`<p><b>The map needs Grimtools' map data once: check your internet connection</b></p>${why}`
      + '<button class="btn small" type="button" data-lfretry>Try again</button>');
  }
  const md = data.md;
  if (!md) return stageNote('<p>Loading the map…</p>');
  const maps = pickerMaps(md, shown);
  const mapId = maps.some((m) => m.id === set.map) ? set.map : maps[0]?.id;
  if (!mapId) return stageNote("<p>The map data places none of these shrines.</p>");
  const map = md.maps[mapId];
  const placed = placeOn(md, mapId, shown);
  ui.placed = placed;
  const pick = $('#lfMapPick');
  pick.hidden = maps.length < 2;
  // Rebuilt only when it changes: a redraw by sync mustn't close it under the player's hand.
  const options = maps.map((m) => `<option value="${esc(m.id)}">${esc(m.name)}</option>`).join('');
  if (ui.options !== options) {
    pick.innerHTML = options;
    ui.options = options;
  }
  pick.value = mapId;
  if (ui.mapId !== mapId || !$('#lfSvg')) {
    ui.mapId = mapId;
    ui.ext = extentOf(map, placed.drawn);
    ui.view = clampView(set.map === mapId && set.view ? set.view : fitView(ui.ext), ui.ext);
    $('#lfStage').innerHTML = `<svg id="lfSvg" class="lf-svg" tabindex="0" role="group" xmlns="http://www.w3.org/2000/svg"
        aria-label="${esc(`Map of ${map.name}: drag or use the arrow keys to move it, the wheel, a pinch or + and − to zoom`)}">${outlinesSVG(map)}<g id="lfMarks"></g></svg>
      <div class="lf-zoom"><button class="btn small" type="button" data-lfzoom="in" aria-label="Zoom in">+</button>
        <button class="btn small" type="button" data-lfzoom="out" aria-label="Zoom out">−</button>
        <button class="btn small" type="button" data-lfzoom="fit" aria-label="Show the whole map">Fit</button></div>`;
    const stage = $('#lfStage');
    ui.size = [stage.clientWidth, stage.clientHeight];
    bindPanZoom($('#lfSvg'), {
      view: () => ui.view, extent: () => ui.ext, size: () => ui.size, show,
      done: (v) => keep(c, { map: mapId, view: v }),
      pick: (id) => pickShrine(Number(id), false),
    });
    paint();
  }
  const states = new Map(shown.map((s) => [s.id, shrineState(c, set.diff, s)]));
  $('#lfMarks').innerHTML = markersSVG(placed.drawn, states, ui.picked, md);
  const n = { restored: 0, found: 0, unfound: 0 };
  for (const p of placed.drawn) n[states.get(p.s.id)]++;
  $('#lfLegend').innerHTML = `<span><i class="lf-key st-restored"></i>Restored ${n.restored}</span>`
    + `<span><i class="lf-key st-found"></i>Discovered, not restored ${n.found}</span>`
    + `<span><i class="lf-key st-unfound"></i>Not found yet ${n.unfound}</span>`
    + (placed.drawn.some((p) => p.cave) ? '<span class="lf-hint">A diamond stands at the entrance of the cave that holds the shrine.</span>' : '');
}

function drawPick(c, set, held) {
  const el = $('#lfPick');
  const s = visibleShrines(set.diff, deps.options()).find((x) => x.id === ui.picked);
  if (!s) {
    el.innerHTML = '<p class="muted">Pick a shrine on the map or in the list to see what it asks.</p>';
    return;
  }
  const state = shrineState(c, set.diff, s);
  const drawn = ui.placed?.drawn.find((p) => p.s.id === s.id);
  let where = '';
  if (drawn?.cave) where = `<p class="fine">⛰ Inside ${esc(data.md.maps[drawn.cave].name)}: the map shows its entrance. <button class="linkish" type="button" data-lfmap="${esc(drawn.cave)}">Show the cave's map</button></p>`;
  el.innerHTML = pickHTML({ s, state, asks: asks(s, set.diff, held), held, url: deps.mapUrl(s), where, restored: state === 'restored' });
  $('#lfNote').textContent = ui.note;
}

function drawActs(sum, set, held) {
  const label = DIFFS.find((d) => d.key === set.diff).label;
  let html = `<h3>Left on ${esc(label)}</h3>`;
  for (const act of sum.acts) {
    html += `<h4 class="${act.rows.length ? '' : 'complete'}">${esc(actLine(act, sum.known))}</h4>`;
    if (act.rows.length) html += `<ul class="lf-rows">${act.rows.map((r) => rowHTML(r, ui.picked, deps.mapUrl(r.s), held)).join('')}</ul>`;
  }
  $('#lfActs').innerHTML = html;
}

function drawOff() {
  const el = $('#lfOff');
  const p = ui.placed;
  if (!p || (!p.unplaced.length && !p.elsewhere.length)) {
    el.hidden = true;
    return;
  }
  const rows = p.unplaced.map((s) => `<li><b>${esc(s.name)}</b> <span class="muted">${esc(s.zone)}</span><span class="fine">The map data doesn't place it.</span></li>`)
    .concat(p.elsewhere.map(({ s, map }) => `<li><b>${esc(s.name)}</b> <span class="muted">${esc(s.zone)}</span>`
      + `<button class="linkish" type="button" data-lfmap="${esc(map)}">On the map of ${esc(data.md.maps[map].name)}</button></li>`));
  el.innerHTML = `<h3>Not on the map</h3><ul>${rows.join('')}</ul>`;
  el.hidden = false;
}

export function renderLeft() {
  const el = $('#leftView');
  const id = leftId(location.hash);
  if (!id || el.hidden || !deps) return;
  const c = current();
  if (!c) {
    ui.char = '';
    el.innerHTML = '<div class="card lf-gone">That character is no longer tracked. <a href="#">Back to the tracker</a></div>';
    return;
  }
  if (ui.char !== c.id || !$('#lfStage')) {
    if (ui.char !== c.id) ui.picked = 0;
    ui.char = c.id;
    ui.note = '';
    skeleton(el);
  }
  loadMap();
  const set = settingsOf(c);
  const opts = deps.options();
  const held = deps.held(c);
  const shown = visibleShrines(set.diff, opts);
  const sum = leftSummary(c, set.diff, opts, held);
  drawHead(c, set, opts);
  drawSummary(c, set, opts, sum, held);
  drawMap(c, set, shown);
  drawPick(c, set, held);
  drawActs(sum, set, held);
  drawOff();
}

// Picks a shrine; picked from the list, the map moves to it when it is on the map shown.
function pickShrine(key, centre) {
  ui.picked = key;
  ui.note = '';
  renderLeft();
  const p = centre && ui.placed?.drawn.find((d) => d.s.id === key);
  if (p) show(clampView({ cx: p.x, cy: p.y, zoom: Math.max(ui.view.zoom, PICK_ZOOM) }, ui.ext));
}

function onClick(e) {
  const c = current();
  if (!c) return;
  const set = settingsOf(c);
  const t = e.target;
  const diff = t.closest('[data-lfdiff]');
  const tick = t.closest('[data-tick]');
  const toMap = t.closest('[data-lfmap]');
  const zoom = t.closest('[data-lfzoom]');
  const row = t.closest('[data-pick]');
  if (diff) {
    keep(c, { diff: diff.dataset.lfdiff });
    renderLeft();
  } else if (tick) {
    const key = Number(tick.dataset.tick);
    ui.picked = key;
    const refused = deps.tick(c, set.diff, key);
    ui.note = refused;
    renderLeft();
    if (refused) $('#lfPick').scrollIntoView({ block: 'nearest' });
  } else if (toMap) {
    keep(c, { map: toMap.dataset.lfmap, view: null });
    renderLeft();
  } else if (t.closest('[data-lfretry]')) {
    data.error = '';
    renderLeft();
  } else if (zoom && ui.view) {
    const [w, h] = ui.size;
    const how = zoom.dataset.lfzoom;
    ui.view = how === 'fit' ? fitView(ui.ext) : zoomAt(ui.view, how === 'in' ? BUTTON_ZOOM : 1 / BUTTON_ZOOM, w / 2, h / 2, ui.ext, w, h);
    paint();
    keep(c, { map: ui.mapId, view: ui.view });
  } else if (row && !t.closest('a')) {
    pickShrine(Number(row.dataset.pick), true);
  }
}

// handlers: chars() the characters; options() { exp, spoilers } as the
// tracker has them; held(c) the held counts (`heldCounts`) and heldNotes(held)
// what they leave out; appMode() whether the companion relays the map data;
// loadMap() the map data; tick(c, diff, key) ticks a shrine by hand, giving
// '' or why it can't; mapUrl(s) the shrine's place on the outside map.
export function initLeft(handlers) {
  deps = handlers;
  subscribe(renderLeft);
  watch(['route', 'held', 'gear'], renderLeft);
  const el = $('#leftView');
  el.addEventListener('click', onClick);
  el.addEventListener('toggle', (e) => {
    // Drawing a details element open announces it too: only a change counts.
    const box = e.target;
    if (box.classList?.contains('lf-none') && box.open !== (ui.noneOpen ?? !NARROW.matches)) ui.noneOpen = box.open;
  }, true);
  el.addEventListener('change', (e) => {
    const c = current();
    if (c && e.target.id === 'lfMapPick') {
      keep(c, { map: e.target.value, view: null });
      renderLeft();
    }
  });
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-left]');
    if (b) location.hash = '#left/' + b.dataset.left;
  });
}
