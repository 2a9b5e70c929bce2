// "All characters" (route "#all"): every living character in one table,
// with the shrines each has left per difficulty and the devotion points they
// would bring, who is closest, and the offerings all of them still need
// with what the account holds. It draws from what `initAll` is handed,
// redraws with every change of the state and of the session's route, held
// items, gear data and softcore saves (so it follows sync), and keeps the
// sort, the filter and the offerings' difficulty in this browser ("ck-all").
import { $, esc } from '../shell/shared.js';
import { DIFFS } from '../tracker/catalogue.js';
import { readStore, writeStore } from '../live/live-state.js';
import { subscribe } from '../state/store.js';
import { watch } from '../state/session.js';
import { MODE_WORDS, charRow, closestLine, filterRows, livingOf, sortRows } from './rows.js';
import { modesOf, offerings, shortfall } from './offerings.js';
import { headHTML, nearHTML, offeringsHTML, rowsHTML, shortHTML } from './markup.js';

export const ALL_ROUTE = '#all';
const STORE_KEY = 'ck-all';
const OFFER_DIFFS = [...DIFFS, { key: 'all', label: 'All three' }];

let deps = null;

function settings() {
  const s = readStore(STORE_KEY) || {};
  return {
    sort: { key: typeof s.sort?.key === 'string' ? s.sort.key : 'played', dir: s.sort?.dir === 1 ? 1 : -1 },
    mode: ['hc', 'sc'].includes(s.mode) ? s.mode : 'all',
    text: typeof s.text === 'string' ? s.text : '',
    diff: OFFER_DIFFS.some((d) => d.key === s.diff) ? s.diff : 'normal',
  };
}
const keep = (patch) => writeStore(STORE_KEY, { ...settings(), ...patch });

const living = () => livingOf(deps.chars());

function skeleton(el, set) {
  el.innerHTML = `<div class="al-head"><span class="lf-label">All characters</span><h1>Who still needs what</h1></div>
    <section class="card al-near" id="alNear" aria-label="Who is closest"></section>
    <section class="card al-chars" aria-labelledby="alCharsT">
      <div class="al-bar"><h3 id="alCharsT">Characters <span class="count" id="alCount"></span></h3>
        <label class="inline">Mode <select id="alMode">
          <option value="all">All modes</option><option value="hc">Hardcore</option><option value="sc">Softcore</option></select></label>
        <input type="search" id="alText" placeholder="Filter by name or class" aria-label="Filter by name or class" value="${esc(set.text)}"></div>
      <table class="al-table al-rows"><thead><tr id="alHead"></tr></thead><tbody id="alRows"></tbody></table>
    </section>
    <section class="card al-off" aria-labelledby="alOffT">
      <div class="al-bar"><h3 id="alOffT">Offerings still wanted</h3>
        <div class="tabs" id="alTabs" role="tablist" aria-label="Difficulty"></div></div>
      <div id="alShort"></div><div id="alOffers"></div>
      <p class="fine">Numbers are how many shrines of the listed characters still want that item; the shrine itself shows the exact amount. A mode's shared stash and Smuggler's storage count once for all its characters.</p>
      <div id="alNotes"></div>
    </section>`;
}

export function renderAll() {
  if (!deps) return;
  const many = living().length >= 2;
  $('#allLink').hidden = !many;
  const el = $('#allView');
  if (location.hash !== ALL_ROUTE || el.hidden) return;
  const set = settings();
  if (!$('#alRows')) skeleton(el, set);
  const opts = deps.options();
  const all = living().map((c) => charRow(c, opts));
  const rows = sortRows(filterRows(all, set), set.sort);
  $('#alMode').value = set.mode;
  $('#alCount').textContent = rows.length === all.length ? `${all.length}` : `${rows.length} of ${all.length}`;
  $('#alHead').innerHTML = headHTML(set.sort);
  $('#alRows').innerHTML = rowsHTML(rows, deps.mine);
  $('#alNear').innerHTML = rows.length ? nearHTML(DIFFS.map((d) => closestLine(rows, d.key, d.label, opts)))
    : `<p class="muted">${many ? 'No character matches the filter.' : 'This view lists characters once there are two living ones.'}</p>`;
  $('#alTabs').innerHTML = OFFER_DIFFS.map((d) => `<button type="button" role="tab" data-aldiff="${d.key}" aria-selected="${d.key === set.diff}">${d.label}</button>`).join('');
  const diffs = set.diff === 'all' ? DIFFS.map((d) => d.key) : [set.diff];
  const modes = modesOf(rows);
  const { list } = offerings(rows, diffs, opts, deps.held, deps.account);
  $('#alShort').innerHTML = shortHTML(shortfall(list), modes);
  $('#alOffers').innerHTML = offeringsHTML(list, modes);
  // What the counts leave out: said once when every mode listed shares it, else with its mode.
  const said = new Map();
  for (const m of modes) for (const t of deps.heldNotes(deps.account(m))) said.set(t, [...(said.get(t) || []), m]);
  $('#alNotes').innerHTML = [...said].map(([t, ms]) => `<p class="fine">${ms.length === modes.length ? '' : `${MODE_WORDS[ms[0]]}: `}${esc(t)}</p>`).join('');
}

function onClick(e) {
  const t = e.target;
  const sort = t.closest('[data-alsort]');
  const diff = t.closest('[data-aldiff]');
  const track = !t.closest('[data-journey], [data-left]') && t.closest('[data-altrack]');
  if (sort) {
    const set = settings();
    const key = sort.dataset.alsort;
    // A column sorts the useful way first: names A to Z, the rest the most first.
    const first = key === 'name' || key === 'cls' || key === 'mode' ? 1 : -1;
    keep({ sort: { key, dir: set.sort.key === key ? -set.sort.dir : first } });
    renderAll();
  } else if (diff) {
    keep({ diff: diff.dataset.aldiff });
    renderAll();
  } else if (track) {
    const c = living().find((x) => x.id === track.dataset.altrack);
    if (c) deps.openTracker(c);
  }
}

// handlers: chars() every character (the tracker's and the softcore saves
// sync reads); mine(c) whether the tracker holds it (it opens there);
// options() { exp, spoilers }; held(c) `heldCounts`; account(mode)
// `accountHeld`; heldNotes(held) what the counts leave out; openTracker(c)
// shows the character on the tracker.
export function initAll(handlers) {
  deps = handlers;
  subscribe(renderAll);
  watch(['route', 'held', 'gear', 'softcore'], renderAll);
  const el = $('#allView');
  el.addEventListener('click', onClick);
  el.addEventListener('change', (e) => {
    if (e.target.id !== 'alMode') return;
    keep({ mode: e.target.value });
    renderAll();
  });
  el.addEventListener('input', (e) => {
    if (e.target.id !== 'alText') return;
    keep({ text: e.target.value });
    renderAll();
  });
}
