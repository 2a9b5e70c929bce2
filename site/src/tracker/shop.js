// Items still needed: every offering of the shrines not yet restored on the
// shown difficulty, counted by shrine, with how many the character holds (and
// where, in the count's title), and the combat shrines left.
import { $, esc } from '../shell/shared.js';
import { DIFFS, F, SHRINES, availableWith, isDone } from './catalogue.js';
import { get } from '../state/store.js';
import { PLACES, heldCounts } from './held.js';

const NEEDS_GEAR = 'Load the gear data to see how many of each you hold.';

function shopTally(c, diff) {
  const items = new Map();
  let fights = 0;
  for (const s of SHRINES) {
    if (!availableWith(s, diff, get().exp) || isDone(c, diff, s.id)) continue;
    if (s.req[diff] === F) fights++;
    else for (const item of s.req[diff].split(' + ')) items.set(item, (items.get(item) || 0) + 1);
  }
  return { items: [...items].sort(([a], [b]) => a.localeCompare(b)), fights };
}

// The place words of a "you hold" count's title, in the order of PLACES.
const PLACE_WORDS = {
  bags: 'in your bags', stash: 'in your stash', shared: 'in the shared stash', storage: 'in the Smuggler\'s storage',
};

// "37 in your bags · 120 in the Smuggler's storage": where a count sits.
function whereText(at) {
  return PLACES.filter((p) => at && at[p]).map((p) => `${at[p].toLocaleString('en-US')} ${PLACE_WORDS[p]}`).join(' · ');
}

// How many of an item the character holds, or null while that can't be told.
export function heldOf(held, name) {
  if (!held || !held.counts) return null;
  return held.counts.get(name.toLowerCase()) || 0;
}

// "you hold 37" (where it sits as its title) or "none held" as markup; ''
// while the counts can't be told.
export function heldWords(held, name) {
  const n = heldOf(held, name);
  if (n === null) return '';
  if (!n) return '<span class="held none">none held</span>';
  return `<span class="held" tabindex="0" title="${esc(whereText(held.where.get(name.toLowerCase())))}">you hold ${n.toLocaleString('en-US')}</span>`;
}

function heldText(held, name) {
  const words = heldWords(held, name);
  return words && ' · ' + words;
}

const unread = (what, file) => (file && file.error ? `The ${what} couldn't be read (${file.error}); the counts leave it out.` : '');

// Why the held counts are missing or partial.
export function heldNotes(held) {
  if (!held) return [];
  if (held.needsGear) return [NEEDS_GEAR];
  return [
    held.newer ? 'Your save\'s bags and stash were written by a newer Grim Dawn than this tracker knows: update Cairnkeeper. The counts leave them out.' : '',
    unread('shared stash', held.shared),
    unread('Smuggler\'s storage', held.storage),
  ].filter(Boolean);
}

export function renderShop(c) {
  const diff = DIFFS.find((d) => d.key === get().diff) || DIFFS[0];
  const { items, fights } = shopTally(c, diff.key);
  const held = heldCounts(c);
  $('#shopTitle').textContent = `Still needed on ${diff.label}`;
  const rows = items.map(([name, n]) =>
    `<div><span>${esc(name)}</span><b>${n === 1 ? '1 shrine' : `${n} shrines`}${heldText(held, name)}</b></div>`);
  if (!rows.length) rows.push('<div class="empty"><span>No items left</span></div>');
  rows.push(`<div class="combat"><span>⚔ Combat cleanses</span><b>${fights} left</b></div>`);
  for (const note of heldNotes(held)) rows.push(`<div class="note"><span>${esc(note)}</span></div>`);
  $('#shopList').innerHTML = rows.join('');
  $('#shopSum').textContent = `${items.length} item${items.length === 1 ? '' : 's'} · ${fights} combat`;
}
