// Every living character at once: one row each with what it has left per
// difficulty, the sort and the filter of the rows, who is closest to done
// and the shrine most of them lack. Pure: the options come in, and the
// shrines a character sees and has left are those of "Shrines left".
import { DIFFS, GROUP_NAMES } from '../tracker/catalogue.js';
import { leftSummary, shrineState, visibleShrines } from '../left/shrines.js';

// 'hc' or 'sc'. A character tracked by hand is one of the tracker's own, hardcore.
export const modeOf = (c) => (c.link && !c.hc ? 'sc' : 'hc');
export const MODE_WORDS = { hc: 'Hardcore', sc: 'Softcore' };

export const livingOf = (chars) => chars.filter((c) => c && !c.sample && c.status !== 'fallen');

// opts: { exp, spoilers } as the tracker has them.
export function charRow(c, opts) {
  const per = {};
  for (const d of DIFFS) {
    const sum = leftSummary(c, d.key, opts, null);
    per[d.key] = { left: sum.left, points: sum.points };
  }
  return { c, name: String(c.name || ''), cls: String(c.cls || ''), level: Number(c.level) || 0, mode: modeOf(c), played: Number(c.lastSync) || 0, per };
}

export const SORT_KEYS = ['name', 'cls', 'level', 'mode', 'played', ...DIFFS.map((d) => d.key)];

const valueOf = (r, key) => (r.per[key] ? r.per[key].left : r[key]);

// sort: { key, dir } with dir 1 (ascending) or -1; ties by name.
export function sortRows(rows, sort) {
  const key = SORT_KEYS.includes(sort.key) ? sort.key : 'played';
  const dir = sort.dir === 1 ? 1 : -1;
  const byName = (a, b) => a.name.localeCompare(b.name);
  return rows.slice().sort((a, b) => {
    const x = valueOf(a, key);
    const y = valueOf(b, key);
    const order = typeof x === 'string' ? x.localeCompare(y) : x - y;
    return order * dir || byName(a, b);
  });
}

// filter: { mode: 'all', 'hc' or 'sc'; text: found in the name or the class, case aside }.
export function filterRows(rows, filter) {
  const text = String(filter.text || '').trim().toLowerCase();
  return rows.filter((r) => (filter.mode !== 'hc' && filter.mode !== 'sc' || r.mode === filter.mode)
    && (!text || `${r.name} ${r.cls}`.toLowerCase().includes(text)));
}

// On the difficulty: the rows with the fewest shrines left (more than none),
// how many that is, and the rows with none left.
export function closest(rows, diff) {
  const done = rows.filter((r) => !r.per[diff].left);
  const open = rows.filter((r) => r.per[diff].left);
  if (!open.length) return { rows: [], left: 0, done };
  const left = Math.min(...open.map((r) => r.per[diff].left));
  return { rows: open.filter((r) => r.per[diff].left === left), left, done };
}

// The shrine of the difficulty that most of the rows' characters have not
// restored, with how many; the catalogue's first on a tie; null when every
// one of them has restored all.
export function mostLacked(rows, diff, opts) {
  let best = null;
  for (const s of visibleShrines(diff, opts)) {
    const n = rows.filter((r) => shrineState(r.c, diff, s) !== 'restored').length;
    if (n && (!best || n > best.n)) best = { s, n, of: rows.length };
  }
  return best;
}

const names = (rows) => {
  const list = rows.map((r) => r.name);
  return list.length > 3 ? `${list.slice(0, 3).join(', ')} and ${list.length - 3} more` : list.join(list.length === 2 ? ' and ' : ', ');
};
const shrines = (n) => (n === 1 ? '1 shrine' : `${n} shrines`);

// "Normal: Hera is closest, 3 shrines left · all restored: Ash" and "Most lacked: ...".
export function closestLine(rows, diff, label, opts) {
  const near = closest(rows, diff);
  const done = near.done.length ? ` · all restored: ${names(near.done)}` : '';
  if (!near.rows.length) return { near: `${label}: every listed character has restored every shrine.`, lacked: '' };
  const tied = near.rows.length > 1 && near.rows.length === rows.length;
  const who = near.rows.length === 1 ? `${near.rows[0].name} is closest` : `${names(near.rows)} are closest`;
  const each = near.rows.length === 1 ? '' : ' each';
  const lack = mostLacked(rows, diff, opts);
  const of = lack.n === lack.of ? (lack.of === 1 ? 'the one listed' : `all ${lack.of}`) : `${lack.n} of ${lack.of}`;
  const zone = lack.s.name.replace(/^The /, '') === lack.s.zone ? '' : `${lack.s.zone}, `;
  return {
    near: tied ? `${label}: all ${rows.length} have ${shrines(near.left)} left` : `${label}: ${who}, ${shrines(near.left)} left${each}${done}`,
    lacked: `Most lacked: ${lack.s.name} (${zone}${GROUP_NAMES[lack.s.g]}), by ${of}`,
  };
}
