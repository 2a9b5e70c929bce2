// A character's journal: what changed between two reads of its save. An
// event is [kind, wall-clock seconds since 1970, play seconds, ...values]:
//   'f' first seen     level, greatest difficulty entered, devotion, shrines restored, deaths, best wave
//   'l' level reached  level
//   'd' difficulty     difficulty index (0 Normal, 1 Elite, 2 Ultimate), first entered
// A difficulty counts as entered only from what shows it (`entered`, kept by
// sync), never from the save's greatest-difficulty byte, which tells only
// what the character may enter.
//   's' shrine         shrine key, difficulty index
//   'p' devotion       points unlocked in all
//   'c' Crucible       best wave
//   'x' death          deaths in all (a softcore character)
//   'h' fell           level (a hardcore character); nothing follows it
// The state keeps it as one short text (`encode`): the state is turned into
// JSON whole on every change, and one text costs that far less than
// hundreds of small arrays of numbers.
export const JOURNAL_CAP = 300;
export const DIFF_KEYS = ['normal', 'elite', 'ultimate'];
// Levels whose first reaching survives trimming: the milestones compared between runs.
export const LEVEL_MILESTONES = [50, 94, 100];

// The values of a character record that the journal follows: its level, its
// snapshot's statistics and devotion, and the shrines restored (`done`).
export function pointOf(c) {
  if (!c.snap) return null;
  const snap = c.snap;
  const st = snap.stats || {};
  const shrines = {};
  for (const d of DIFF_KEYS) shrines[d] = Object.keys((c.done && c.done[d]) || {}).map(Number);
  return {
    level: Number(c.level) || 0,
    play: st.playTime,
    diff: c.entered,  // undefined in a record from before it was kept: no difficulty event until it is
    devotion: snap.devotionUnlocked,
    deaths: st.deaths,
    wave: st.crucibleWave,
    shrines,
  };
}

const shrineCount = (p) => DIFF_KEYS.reduce((n, d) => n + p.shrines[d].length, 0);
const grew = (a, b) => typeof b === 'number' && b > (a || 0);

// The events between two reads of the same character. `hc` tells a fall
// from a softcore death; `t` is the wall-clock time in seconds.
export function changes(before, after, hc, t) {
  const play = after.play ?? before.play ?? 0;
  const ev = (kind, ...values) => [kind, t, play, ...values];
  const out = [];
  if (after.level > before.level) out.push(ev('l', after.level));
  if (before.diff !== undefined) for (let d = before.diff + 1; d <= (after.diff || 0); d++) out.push(ev('d', d));
  DIFF_KEYS.forEach((key, d) => {
    const had = new Set(before.shrines[key]);
    for (const k of after.shrines[key]) if (!had.has(k)) out.push(ev('s', k, d));
  });
  if (grew(before.devotion, after.devotion)) out.push(ev('p', after.devotion));
  if (grew(before.wave, after.wave)) out.push(ev('c', after.wave));
  if (grew(before.deaths, after.deaths)) out.push(hc ? ev('h', after.level) : ev('x', after.deaths));
  return out;
}

// The one event a journal starts with when sync first meets a character:
// its values then, nothing made up about the run before.
function firstSeen(p, t) {
  return ['f', t, p.play ?? 0, p.level, p.diff || 0, p.devotion || 0, shrineCount(p), p.deaths || 0, p.wave || 0];
}

const closed = (journal) => journal.some((e) => e[0] === 'h');

// The journal after one more read: `before` is the character's point at the
// previous read (null for a character just made). An empty journal starts
// with "first seen" (a character synced before journals existed starts there
// too); a fallen hardcore character's is closed; without a point to compare
// with, nothing is added.
export function record(journal, before, after, hc, t) {
  const list = journal || [];
  if (!list.length) {
    const start = [firstSeen(after, t)];
    if (hc && after.deaths > 0) start.push(['h', t, after.play ?? 0, after.level]);
    return start;
  }
  if (closed(list) || !before) return list;
  const added = changes(before, after, hc, t);
  return added.length ? trim([...list, ...added]) : list;
}

// Kinds whose older entries may be thinned, in the order they go: each says
// only how far a number had come. Counts first (the plot doesn't draw them),
// then levels, whose neighbours still draw the curve.
const THIN = [new Set(['p', 'c', 'x']), new Set(['l'])];

// Levels whose first reaching is a milestone; they are never thinned.
function milestoneIndexes(list) {
  const keep = new Set();
  for (const m of LEVEL_MILESTONES) {
    const i = list.findIndex((e) => e[0] === 'l' && e[3] >= m);
    if (i >= 0) keep.add(i);
  }
  return keep;
}

// Every second event of the `kinds` in the older half, gone; the rest as they were.
function thin(list, cap, kinds) {
  const keep = milestoneIndexes(list);
  const older = list.length - Math.floor(cap / 2);
  let odd = false;
  return list.filter((e, i) => {
    if (i === 0 || i >= older || keep.has(i) || !kinds.has(e[0])) return true;
    odd = !odd;
    return odd;
  });
}

// At most `cap` events: the first one and the latest stay. Past the cap, the
// older half is thinned, counts before levels (never shrines, difficulties or
// milestone levels), until it fits; if it still doesn't, the oldest events
// after the first go.
export function trim(list, cap = JOURNAL_CAP) {
  let out = list;
  for (const kinds of THIN) {
    while (out.length > cap) {
      const fewer = thin(out, cap, kinds);
      if (fewer.length === out.length) break;
      out = fewer;
    }
  }
  if (out.length > cap) out = [out[0], ...out.slice(out.length - cap + 1)];
  return out;
}

// How many values each kind of event holds, besides its two times.
const ARITY = { f: 6, l: 1, d: 1, s: 2, p: 1, c: 1, x: 1, h: 1 };
const b36 = (n) => Math.round(n).toString(36);

// The journal as text: events apart by spaces, each its kind and then its
// numbers in base 36 apart by commas. The two times are steps from the event
// before (the first event's from 0), and are left out when both are 0, as
// for the events of one read; the kind's number of values tells which.
export function encode(list) {
  let t = 0;
  let play = 0;
  return list.map(([kind, et, ep, ...values]) => {
    const nums = et === t && ep === play ? values : [et - t, ep - play, ...values];
    t = et;
    play = ep;
    return kind + nums.map(b36).join(',');
  }).join(' ');
}

// The events of a journal text; anything that isn't one (a backup edited by
// hand) is passed over.
export function decode(text) {
  const list = [];
  let t = 0;
  let play = 0;
  for (const part of typeof text === 'string' ? text.split(' ') : []) {
    const arity = ARITY[part[0]];
    const nums = part.slice(1).split(',').map((v) => parseInt(v, 36));
    if (!arity || nums.some(Number.isNaN) || (nums.length !== arity && nums.length !== arity + 2)) continue;
    if (nums.length > arity) {
      t += nums.shift();
      play += nums.shift();
    }
    list.push([part[0], t, play, ...nums]);
  }
  return list;
}

// Character `c` just took a read of its save (made at `mod`, milliseconds):
// its journal notes what changed since `before`, its point at the read
// before (null for a character seen for the first time).
export function noteRead(c, before, mod) {
  const list = decode(c.journal);
  const next = record(list, before, pointOf(c), !!c.hc, Math.round(mod / 1000));
  if (next !== list) c.journal = encode(next);
}
