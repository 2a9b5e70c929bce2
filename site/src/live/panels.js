// The side panels of the live view: the area's notable objects and the
// current act's shrines (the quests are quest-list.js), and the sections
// all of them fold into.
import { DIFFS, GROUP_NAMES, SHRINES, doneOf } from '../tracker/catalogue.js';
import { $, esc } from '../shell/shared.js';
import { LP, watchLive } from './live-state.js';
import { OVERWORLD, inMapRect } from './mapdata.js';
import { shrinePlace } from './shrine-place.js';

// Object groups in display order (kind, heading); the groups open at first;
// the order of boss and bounty types.
const OBJ_GROUPS = [
  ['superboss', 'Superbosses'], ['boss', 'Bosses & heroes'], ['bounty', 'Bounty targets'], ['secret', 'Secret passages'],
  ['lever', 'Levers & switches'], ['oneshot', 'One-time chests'], ['locked', 'Locked chests'], ['chest', 'Chests'],
  ['trove', 'Treasure troves'], ['roguelike', 'Shattered chests'], ['lore', 'Lore notes'], ['rift', 'Rifts'],
  ['totem', 'Monster totems'], ['dungeon', 'Roguelike dungeons'], ['npc', 'Merchants & services'],
];
const OBJ_OPEN = new Set(['shrine', 'superboss', 'boss', 'secret', 'oneshot', 'lore', 'locked']);
const OBJ_RANK = { Nemesis: 0, Boss: 1, Hero: 2, Champion: 3, Quest: 4 };
const CHESTS = new Set(['oneshot', 'locked', 'chest', 'trove', 'roguelike']);
const NEAR = 75;            // map pixels, about 50 game units
const SPOT_FRESH_MS = 15000;

// The open state of the sections the user opened or closed, while the view is open.
const sections = {};

// A collapsible section; the user's opening or closing lasts while the view is open.
export function liveSection(key, head, open, body) {
  const isOpen = key in sections ? sections[key] : open;
  return `<details class="lp-sec" data-sec="${esc(key)}"${isOpen ? ' open' : ''}><summary>${head}</summary>${body}</details>`;
}

function spotFresh() {
  return !!LP.spot && Date.now() - LP.spot.at < SPOT_FRESH_MS;
}

const diffNames = (d) => d.map((n) => (DIFFS[n - 1] ? DIFFS[n - 1].label : n)).join('/') + ' only';

function objectRows(kind, objs) {
  const merged = new Map();
  for (const o of objs) {
    const key = [o.n, o.k, o.prof || ''].join('|');
    const m = merged.get(key);
    if (m) m.count++;
    else merged.set(key, { o, count: 1 });
  }
  const rows = [...merged.values()];
  if (kind === 'boss' || kind === 'bounty') {
    const rank = (o) => (o.k in OBJ_RANK ? OBJ_RANK[o.k] : 5);
    rows.sort((a, b) => rank(a.o) - rank(b.o) || a.o.n.localeCompare(b.o.n));
  }
  return rows.map(({ o, count }) => {
    let note = '';
    if ((kind === 'boss' || kind === 'bounty') && o.k) note = `<span class="pill ${esc(o.k.toLowerCase())}">${esc(o.k)}</span>`;
    else if (CHESTS.has(kind) && o.k) note = esc(o.k);
    else if (kind === 'npc' && o.prof) note = esc(o.prof);
    if (o.d) note += (note ? ' · ' : '') + esc(diffNames(o.d));
    return `<li class="lp-row" data-obj="${esc(o.id)}"><span class="lp-name">${esc(o.n)}${count > 1 ? ` <span class="count">× ${count}</span>` : ''}</span>`
      + `${note ? `<span class="lp-note">${note}</span>` : ''}</li>`;
  }).join('');
}

// Counts of what lies inside a map, for a cave entry.
function caveChips(md, mapId) {
  const n = { shrine: 0, superboss: 0, boss: 0, oneshot: 0, lore: 0 };
  for (const a of md.maps[mapId].areas) for (const o of a.objs) if (o.t in n) n[o.t]++;
  const words = [['shrine', 'shrine', 'shrines'], ['superboss', 'superboss', 'superbosses'], ['boss', 'boss', 'bosses'],
    ['oneshot', 'chest', 'chests'], ['lore', 'lore', 'lore']];
  return words.filter(([k]) => n[k]).map(([k, one, many]) => `<span class="lp-chip">${n[k]} ${n[k] === 1 ? one : many}</span>`).join('');
}

// The markup of the object list of an area.
export function rowsFor(area) {
  const md = LP.md;
  let html = '';
  for (const [kind, label] of OBJ_GROUPS) {
    const objs = area.objs.filter((o) => o.t === kind);
    if (!objs.length) continue;
    html += liveSection('o-' + kind, `${esc(label)} <span class="count">${objs.length}</span>`, OBJ_OPEN.has(kind),
      `<ul class="lp-rows">${objectRows(kind, objs)}</ul>`);
  }
  if (area.map === OVERWORLD && area.caves.length) {
    const rows = area.caves.map((c) => `<li class="lp-row" data-cave="${esc(c.map)}"><span class="lp-name">${esc(c.n)}`
      + `${c.hidden ? ' <span class="pill secret">secret</span>' : ''}</span><span class="lp-chips">${caveChips(md, c.map)}</span></li>`).join('');
    html += liveSection('o-caves', `Caves &amp; dungeons <span class="count">${area.caves.length}</span>`, true, `<ul class="lp-rows">${rows}</ul>`);
  }
  return `<h3>In ${esc(area.name)}</h3>` + (html || '<p class="fine">Nothing listed for this area.</p>');
}

// The point the act is judged from: the fresh live spot, else the shown area's point; off the overworld, its map's entrance.
function actPoint() {
  const md = LP.md;
  const area = md && md.areas[LP.set.area];
  const mapId = area ? area.map : OVERWORLD;
  const toEntrance = (p) => (mapId !== OVERWORLD && md.entrance[mapId] ? md.entrance[mapId] : p);
  if (spotFresh()) return toEntrance([LP.spot.gx, LP.spot.gy]);
  if (!area) return null;
  const m = md.maps[area.map];
  return toEntrance([m.x + area.x, m.y + area.y]);
}

// The act group of the shrine nearest the character or the shown area, or ''.
export function currentAct() {
  if (!LP.md) return '';
  const p = actPoint();
  if (!p) return '';
  let best = '';
  let bestD = Infinity;
  for (const s of SHRINES) {
    const place = shrinePlace(LP.md, s);
    if (!place) continue;
    const d = (place.act[0] - p[0]) ** 2 + (place.act[1] - p[1]) ** 2;
    if (d < bestD) {
      bestD = d;
      best = s.g;
    }
  }
  return best;
}

// The live spot lies on this map.
function spotOn(mapId) {
  const s = LP.spot;
  if (mapId === OVERWORLD) return !s.ug;
  return s.ug && inMapRect(LP.md.maps[mapId], s.gx, s.gy);
}

function drawShrines() {
  const el = $('#lpShrines');
  const act = currentAct();
  if (!act) {
    el.innerHTML = '';
    return;
  }
  const area = LP.md.areas[LP.set.area];
  const ch = LP.following && LP.chars.find((c) => c.id === LP.following.id);
  const diff = (LP.following && LP.following.diff ? LP.following.diff : 'Normal').toLowerCase();
  const done = doneOf(ch, diff);
  const fresh = spotFresh();
  const list = SHRINES.filter((s) => s.g === act);
  let restored = 0;
  const rows = list.map((s) => {
    const place = shrinePlace(LP.md, s);
    const isDone = Object.prototype.hasOwnProperty.call(done, s.id);
    if (isDone) restored++;
    let mark = '';
    if (place && area && fresh && place.map === area.map && spotOn(area.map)
      && Math.hypot(place.g[0] - LP.spot.gx, place.g[1] - LP.spot.gy) < NEAR) {
      mark = '<span class="pill here now">You\'re here</span>';
    } else if (place && area && place.area === area.id) {
      mark = '<span class="pill here">In this area</span>';
    }
    return `<li class="lp-shrine${isDone ? ' done' : ''}"><span class="lq-mark">${isDone ? '✓' : '○'}</span>`
      + `<span class="lp-name">${esc(s.zone)}${s.name !== s.zone ? ` <span class="lp-note">${esc(s.name)}</span>` : ''}</span>${mark}</li>`;
  }).join('');
  const more = ch ? `<p class="lp-more"><button class="linkish" type="button" data-left-open="${esc(ch.id)}">Every shrine ${esc(ch.name)} has left, on one map</button></p>` : '';
  el.innerHTML = liveSection('shrines', `${esc(GROUP_NAMES[act])} shrines <span class="count">${restored} / ${list.length} restored</span>`,
    OBJ_OPEN.has('shrine'), `<ul class="lp-rows">${rows}</ul>${more}`);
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

export function init() {
  watchLive(['area', 'shrines'], drawShrines);
  $('#lpShrines').addEventListener('click', (e) => {
    const b = e.target.closest('[data-left-open]');
    if (b) openLeft(b.dataset.leftOpen);
  });
  // toggle doesn't bubble: caught on the way down.
  $('#liveView').addEventListener('toggle', (e) => {
    const sec = e.target.dataset && e.target.dataset.sec;
    if (sec) sections[sec] = e.target.open;
  }, true);
}
