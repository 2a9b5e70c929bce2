// What one character has left to restore on one difficulty: the shrines it
// sees (owned expansions; secret ones only while "Show secret areas" is on,
// as the tracker's list shows them), the state of each, what each still
// asks with how much of it the character holds, and the summaries per act
// and for the difficulty. Pure: the options and the held counts come in.
import { CAP, F, GROUPS, SHRINES, availableWith, devo, isDone } from '../tracker/catalogue.js';
import { heldOf } from '../tracker/shop.js';

// opts: { exp: owned expansions by key, spoilers: secret shrines shown }.
export function visibleShrines(diff, opts) {
  return SHRINES.filter((s) => availableWith(s, diff, opts.exp) && (!s.secret || opts.spoilers));
}

// Secret shrines of the difficulty that the rule keeps hidden.
export function hiddenSecrets(diff, opts) {
  return opts.spoilers ? 0 : SHRINES.filter((s) => s.secret && availableWith(s, diff, opts.exp)).length;
}

// 'restored', 'found' (discovered in the game, not restored) or 'unfound'.
export function shrineState(c, diff, s) {
  if (isDone(c, diff, s.id)) return 'restored';
  return c?.found?.[diff]?.[s.id] ? 'found' : 'unfound';
}

// What a shrine asks on the difficulty: { fight: true }, or { items: [{ name,
// held }] } with `held` the count the character holds (null while the
// counts can't be told) and `holdsAll` when it holds some of every item.
export function asks(s, diff, held) {
  const r = s.req[diff];
  if (r === F) return { fight: true, items: [] };
  const items = r.split(' + ').map((name) => ({ name, held: heldOf(held, name) }));
  return { fight: false, items, holdsAll: items.every((i) => i.held > 0) };
}

// The summary of what is left: per act (in the catalogue's order, acts
// without a shrine on the difficulty left out) the shrines left and how many
// of them ask only for items the character holds; for the difficulty the
// shrines left, the devotion points they would still bring under the cap,
// and the offerings of the shrines left that the character holds none of
// (empty while the held counts can't be told).
export function leftSummary(c, diff, opts, held) {
  const shown = visibleShrines(diff, opts);
  const known = !!(held && held.counts);
  const acts = [];
  const noneHeld = new Set();
  let left = 0;
  for (const g of GROUPS) {
    const all = shown.filter((s) => s.g === g.key);
    if (!all.length) continue;
    const rows = all.filter((s) => shrineState(c, diff, s) !== 'restored').map((s) => ({ s, state: shrineState(c, diff, s), asks: asks(s, diff, held) }));
    for (const r of rows) for (const i of r.asks.items) if (i.held === 0) noneHeld.add(i.name);
    const holdable = known ? rows.filter((r) => !r.asks.fight && r.asks.holdsAll).length : 0;
    acts.push({ key: g.key, label: g.label, total: all.length, rows, holdable });
    left += rows.length;
  }
  const room = Math.max(0, CAP - devo(c).total);
  return { acts, left, points: Math.min(left, room), atCap: room === 0, known, noneHeld: [...noneHeld].sort((a, b) => a.localeCompare(b)) };
}

// "Act 4: 3 left · 2 need items you hold", or "Act 4: all 8 restored".
export function actLine(act, known) {
  if (!act.rows.length) return `${act.label}: all ${act.total} restored`;
  const items = known && act.holdable ? ` · ${act.holdable} need items you hold` : '';
  return `${act.label}: ${act.rows.length} left${items}`;
}

// The difficulty's summary in words.
export function difficultyLine(sum, label) {
  if (!sum.left) return `Every shrine on ${label} is restored.`;
  const shrines = sum.left === 1 ? '1 shrine' : `${sum.left} shrines`;
  const points = sum.atCap ? `no devotion points: the character is at the cap of ${CAP}`
    : `${sum.points === 1 ? '1 devotion point' : `${sum.points} devotion points`} within the cap of ${CAP}`;
  return `${shrines} left on ${label}, worth ${points}.`;
}
