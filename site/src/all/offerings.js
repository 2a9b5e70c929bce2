// The offerings every listed character still needs, and what the account
// holds of them. The catalogue knows which item a shrine asks for, not how
// many, so an offering counts the shrines that still want it (as "Still
// needed" does); what is held is counted per mode, since a hardcore
// character can take nothing of a softcore one: the mode's shared stash and
// Smuggler's storage once, and each listed character's bags and personal
// stash. Pure: the held counts come in.
import { leftSummary } from '../left/shrines.js';

const MODES = ['hc', 'sc'];

// rows: the listed characters (`charRow`); diffs: the difficulty keys
// counted; heldOf(c): `heldCounts` of a character; account(mode):
// `accountHeld`. Gives the offerings in the locale order of their names,
// each { name, shrines, modes: [{ mode, shrines, shared, storage, chars:
// [{ c, bags, stash }], total }] } over the modes whose listed characters
// want it (`total` null while the counts can't be told), and `known` per mode.
export function offerings(rows, diffs, opts, heldOf, account) {
  const want = new Map();  // name → mode → shrines
  for (const r of rows) {
    for (const d of diffs) {
      for (const act of leftSummary(r.c, d, opts, null).acts) {
        for (const row of act.rows) {
          for (const item of row.asks.items) {
            const by = want.get(item.name) || new Map();
            by.set(r.mode, (by.get(r.mode) || 0) + 1);
            want.set(item.name, by);
          }
        }
      }
    }
  }
  const held = new Map(rows.map((r) => [r.c, heldOf(r.c)]));
  const acc = Object.fromEntries(MODES.map((m) => [m, account(m)]));
  const known = Object.fromEntries(MODES.map((m) => [m, !!acc[m].counts
    && rows.every((r) => r.mode !== m || !held.get(r.c) || held.get(r.c).counts)]));
  const list = [...want].sort(([a], [b]) => a.localeCompare(b)).map(([name, by]) => {
    const key = name.toLowerCase();
    const modes = MODES.filter((m) => by.has(m)).map((mode) => {
      const at = (known[mode] && acc[mode].where.get(key)) || {};
      const chars = [];
      for (const r of rows) {
        const own = r.mode === mode && held.get(r.c);
        const where = (own && own.counts && own.where.get(key)) || {};
        if (where.bags || where.stash) chars.push({ c: r.c, bags: where.bags || 0, stash: where.stash || 0 });
      }
      const shared = at.shared || 0;
      const storage = at.storage || 0;
      const total = known[mode] ? shared + storage + chars.reduce((n, x) => n + x.bags + x.stash, 0) : null;
      return { mode, shrines: by.get(mode), shared, storage, chars, total };
    });
    return { name, shrines: modes.reduce((n, m) => n + m.shrines, 0), modes };
  });
  return { list, known };
}

// Per mode, the offerings it holds none of and the shrines that want them.
export function shortfall(list) {
  const out = {};
  for (const o of list) {
    for (const m of o.modes) {
      if (m.total !== 0) continue;
      const s = out[m.mode] || (out[m.mode] = { names: [], shrines: 0 });
      s.names.push(o.name);
      s.shrines += m.shrines;
    }
  }
  return out;
}

// The modes among the rows, hardcore first.
export const modesOf = (rows) => MODES.filter((m) => rows.some((r) => r.mode === m));
