// Items still needed: every offering of the shrines not yet restored on the
// shown difficulty, counted by shrine, with how many the character holds, and
// the combat shrines left.
import { $, esc } from '../shell/shared.js';
import { DIFFS, F, SHRINES, available, isDone } from './catalogue.js';
import { S } from '../state/state.js';
import { heldCounts } from './held.js';

const NEEDS_GEAR = 'Load the gear data to see how many of each you hold.';

function shopTally(c, diff) {
  const items = new Map();
  let fights = 0;
  for (const s of SHRINES) {
    if (!available(s, diff) || isDone(c, diff, s.id)) continue;
    if (s.req[diff] === F) fights++;
    else for (const item of s.req[diff].split(' + ')) items.set(item, (items.get(item) || 0) + 1);
  }
  return { items: [...items].sort(([a], [b]) => a.localeCompare(b)), fights };
}

function heldText(held, name) {
  if (!held || !held.counts) return '';
  const n = held.counts.get(name.toLowerCase()) || 0;
  return n ? ` · you hold ${n.toLocaleString('en-US')}` : ' · none held';
}

function heldNote(held) {
  if (!held) return '';
  if (held.needsGear) return NEEDS_GEAR;
  if (held.shared && held.shared.error) return `The shared stash couldn't be read (${held.shared.error}); the counts leave it out.`;
  return '';
}

export function renderShop(c) {
  const diff = DIFFS.find((d) => d.key === S.diff) || DIFFS[0];
  const { items, fights } = shopTally(c, diff.key);
  const held = heldCounts(c);
  $('#shopTitle').textContent = `Still needed on ${diff.label}`;
  const rows = items.map(([name, n]) =>
    `<div><span>${esc(name)}</span><b>${n === 1 ? '1 shrine' : `${n} shrines`}${heldText(held, name)}</b></div>`);
  if (!rows.length) rows.push('<div class="empty"><span>No items left</span></div>');
  rows.push(`<div class="combat"><span>⚔ Combat cleanses</span><b>${fights} left</b></div>`);
  const note = heldNote(held);
  if (note) rows.push(`<div class="note"><span>${esc(note)}</span></div>`);
  $('#shopList').innerHTML = rows.join('');
  $('#shopSum').textContent = `${items.length} item${items.length === 1 ? '' : 's'} · ${fights} combat`;
}

// On a narrow screen this card and the expansions stand above the shrine
// list, folded to their titles, so that the list still starts on the first screen.
if (matchMedia('(max-width: 640px)').matches) $('#shopCard').open = $('#expCard').open = false;
