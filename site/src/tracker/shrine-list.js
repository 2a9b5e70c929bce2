// The shrine list of one difficulty: acts as folding panels, one row per
// shrine with its check, requirement and tags. Secret shrines are masked
// until "Show secret areas" is on, but the filters still see them whole.
import { $, esc, toast } from '../shell/shared.js';
import { EXP_LABEL, F, GROUPS, SHRINES, availableWith, isDone } from './catalogue.js';
import { get, update } from '../state/store.js';
import { cur } from '../state/characters.js';
import { openChar } from './char-dialog.js';

// The check mark of a shrine's tick, here and in "Shrines left".
export const CHECK = '<svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5" fill="none" stroke="currentColor" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/></svg>';
const CHEVRON = '<svg class="chev" viewBox="0 0 12 12" aria-hidden="true"><path d="M4.5 2.5L8 6l-3.5 3.5" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/></svg>';
const NARROW = matchMedia('(max-width: 1080px)');

export const masked = (s) => s.secret && !get().spoilers;

// The text a query is matched against: the true zone, name and requirement.
function searchText(s, diff) {
  const req = s.req[diff] === F ? 'defeat monsters fight' : s.req[diff];
  return `${s.zone} ${s.name} ${req}`.toLowerCase();
}

function passes(s, c, diff, query) {
  if (get().hideDone && isDone(c, diff, s.id)) return false;
  if (get().fightOnly && s.req[diff] !== F) return false;
  return !query || searchText(s, diff).includes(query);
}

let drawn = '';  // the list's markup as last drawn

// The list's markup for `c`, with the acts folded as the state says.
function listHTML(c) {
  const s = get();
  const diff = s.diff;
  const query = $('#search').value.trim().toLowerCase();
  const acts = [];
  for (const g of GROUPS) {
    const shrines = SHRINES.filter((x) => x.g === g.key && availableWith(x, diff, s.exp));
    if (!shrines.length) continue;
    const done = shrines.filter((x) => isDone(c, diff, x.id)).length;
    const rows = shrines.filter((x) => passes(x, c, diff, query)).map((x) => rowHTML(x, c, diff));
    acts.push({ g, shrines, done, rows });
  }
  // When nothing at all passes, that is said once above the acts, not under each.
  const none = '<p class="none">Nothing to show with current filters.</p>';
  const empty = acts.every((a) => !a.rows.length);
  let html = empty ? none : '';
  for (const { g, shrines, done, rows } of acts) {
    const open = s.open[g.key] !== false;
    html += `<details class="act${done === shrines.length ? ' complete' : ''}" data-group="${g.key}"${open ? ' open' : ''}>
      <summary>${CHEVRON}<span class="act-name">${esc(g.label)}</span>
        <span class="mini"><i style="width:${(done / shrines.length) * 100}%"></i></span>
        <span class="count">${done}/${shrines.length}</span></summary>
      ${rows.length ? rows.join('') : empty ? '' : none}</details>`;
  }
  return html;
}

// Draws the list; a redraw that would change nothing leaves it (and the
// focus, and a note under a row) as it is.
export function renderList(c) {
  const html = listHTML(c);
  if (html === drawn && $('#list').firstChild) return;
  drawn = html;
  $('#list').innerHTML = html;
}

function tagsHTML(s, c, diff, done) {
  let tags = '';
  if (!done && c?.found?.[diff]?.[s.id]) tags += '<span class="tag found" title="Discovered in game but not restored yet">FOUND</span>';
  if (s.req.normal == null) {
    tags += `<span class="tag diff">${s.req.elite == null ? 'Ultimate only' : 'Elite &amp; Ultimate'}</span>`;
  }
  if (s.secret) tags += '<span class="tag secret">SECRET</span>';
  if (s.exp) tags += `<span class="tag ${s.exp.toLowerCase()}">${EXP_LABEL[s.exp]}</span>`;
  return tags + '<button class="btn small map-btn" type="button" title="Show on map">Map</button>';
}

function rowHTML(s, c, diff) {
  const hide = masked(s);
  const done = isDone(c, diff, s.id);
  const name = hide ? '??? Secret shrine' : s.name;
  const r = s.req[diff];
  let req;
  if (hide) req = '<div class="req">Enable “Show secret areas” to reveal</div>';
  else if (r === F) req = '<div class="req fight">⚔ Defeat monsters</div>';
  else req = `<div class="req">Offer: ${r.split(' + ').map(esc).join(' · ')}</div>`;
  const label = `${done ? 'Unmark' : 'Mark'} ${esc(name)} restored`;
  return `<div class="row${done ? ' done' : ''}${get().sel === s.id ? ' sel' : ''}" data-key="${s.id}">
    <button class="chk" type="button" data-toggle="${s.id}" aria-label="${label}" aria-pressed="${done}">${CHECK}</button>
    <div class="text"><div class="zone">${esc(hide ? 'Secret area (hidden)' : s.zone)}</div>
      <div class="name">${esc(name)}</div>${req}</div>
    <div class="tags">${tagsHTML(s, c, diff, done)}</div></div>`;
}

const SYNCED_NOTE = 'This character is synced from your save files, which decide what is restored: '
  + 'restore the shrine in Grim Dawn and the next sync ticks it here.';

// Why a character's shrines can't be ticked by hand, or '' when they can.
export function tickRefusal(c) {
  if (c.status === 'fallen') return 'Fallen characters are read-only.';
  return c.link ? SYNCED_NOTE : '';
}

// Ticks or unticks a shrine of a hand-tracked character on one difficulty.
function flipShrine(c, diff, key) {
  c.done ||= {};
  const done = (c.done[diff] ||= {});
  if (Object.prototype.hasOwnProperty.call(done, key)) delete done[key];
  else done[key] = Date.now();
}

// Why a check refused, said under the shrine that was clicked (the list's next
// redraw takes it away).
function rowNote(key, text) {
  for (const old of document.querySelectorAll('#list .row-note')) old.remove();
  const note = document.createElement('p');
  note.className = 'row-note';
  note.setAttribute('role', 'status');
  note.textContent = text;
  $(`#list .row[data-key="${key}"] .text`)?.append(note);
}

// Ticks or unticks a shrine of a hand-tracked living character, saved and
// drawn; gives why not for any other ('' when done).
export function tickByHand(c, diff, key) {
  const refused = tickRefusal(c);
  if (refused) return refused;
  update(() => flipShrine(c, diff, key));
  return '';
}

// Ticks or unticks a shrine on the shown difficulty; hand-tracked living characters only.
function toggleShrine(key) {
  const c = cur();
  if (!c) {
    openChar(true);
    return toast('Create a character first');
  }
  const refused = tickRefusal(c);
  if (refused) return rowNote(key, refused);
  update((s) => {
    s.sel = key;
    flipShrine(c, s.diff, key);
  });
}

function pickShrine(key) {
  update((s) => {
    s.sel = key;
  });
  if (NARROW.matches) $('#mapCard').scrollIntoView({ behavior: 'smooth', block: 'center' });
}

export function init() {
  document.addEventListener('click', (e) => {
    const check = e.target.closest('#list [data-toggle]');
    if (check) return toggleShrine(Number(check.dataset.toggle));
    const row = e.target.closest('#list .row');
    if (row) pickShrine(Number(row.dataset.key));
  });
  // Folding an act is remembered without a redraw. The list's own redraws
  // announce their open acts too; those change nothing and aren't saved.
  $('#list').addEventListener('toggle', (e) => {
    const act = e.target.closest?.('.act');
    if (!act || (get().open[act.dataset.group] !== false) === act.open) return;
    update((s) => {
      s.open[act.dataset.group] = act.open;
    });
    drawn = listHTML(cur());  // the list shows the fold already
  }, true);
  $('#search').addEventListener('input', () => renderList(cur()));
}
