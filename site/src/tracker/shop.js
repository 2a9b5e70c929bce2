// Items still needed: every offering of the shrines not yet restored on the
// shown difficulty, counted by shrine, and the combat shrines left.
import { $, esc } from '../shell/shared.js';
import { DIFFS, F, SHRINES, available, isDone } from './catalogue.js';
import { S } from '../state/state.js';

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

export function renderShop(c) {
  const diff = DIFFS.find((d) => d.key === S.diff) || DIFFS[0];
  const { items, fights } = shopTally(c, diff.key);
  $('#shopTitle').textContent = `Still needed on ${diff.label}`;
  const rows = items.map(([name, n]) => `<div><span>${esc(name)}</span><b>${n === 1 ? '1 shrine' : `${n} shrines`}</b></div>`);
  if (!rows.length) rows.push('<div class="empty"><span>No items left</span></div>');
  rows.push(`<div class="combat"><span>⚔ Combat cleanses</span><b>${fights} left</b></div>`);
  $('#shopList').innerHTML = rows.join('');
}
