// A character's journal: what changed between two reads of its save, kept
// as short arrays so that the state, posted whole on every change, stays
// small. An event is [kind, wall-clock seconds since 1970, play seconds,
// ...values]:
//   'f' first seen     level, greatest difficulty, devotion, shrines restored, deaths, best wave
//   'l' level reached  level
//   'd' difficulty     difficulty index (0 Normal, 1 Elite, 2 Ultimate), first entered
//   's' shrine         shrine key, difficulty index
//   'p' devotion       points unlocked in all
//   'c' Crucible       best wave
//   'x' death          deaths in all (a softcore character)
//   'h' fell           level (a hardcore character); nothing follows it
export const JOURNAL_CAP = 300;
export const DIFF_KEYS = ['normal', 'elite', 'ultimate'];
// Levels whose first reaching survives trimming: the milestones compared between runs.
export const LEVEL_MILESTONES = [50, 94, 100];

// The values of a character record that the journal follows: its level, its
// snapshot's statistics and devotion, and the shrines restored (`done`).
export function pointOf(c) {
  const snap = c.snap || {};
  const st = snap.stats || {};
  const shrines = {};
  for (const d of DIFF_KEYS) shrines[d] = Object.keys((c.done && c.done[d]) || {}).map(Number);
  return {
    level: Number(c.level) || 0,
    play: st.playTime,
    diff: snap.greatestDifficulty,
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
  for (let d = (before.diff || 0) + 1; d <= (after.diff || 0); d++) out.push(ev('d', d));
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
export function firstSeen(p, t) {
  return ['f', t, p.play ?? 0, p.level, p.diff || 0, p.devotion || 0, shrineCount(p), p.deaths || 0, p.wave || 0];
}

export const closed = (journal) => journal.some((e) => e[0] === 'h');

// The journal after one more read: `before` is the character's point at the
// previous read (null for a character just made). A fallen hardcore
// character's journal is closed; an empty one starts with "first seen"
// (a character synced before journals existed starts there too).
export function record(journal, before, after, hc, t) {
  const list = journal || [];
  if (closed(list)) return list;
  if (!list.length || !before) {
    const start = [firstSeen(after, t)];
    if (hc && after.deaths > 0) start.push(['h', t, after.play ?? 0, after.level]);
    return start;
  }
  const added = changes(before, after, hc, t);
  return added.length ? trim([...list, ...added]) : list;
}

// Kinds whose older entries may be thinned: each says only how far a number
// had come, and the entries around it still draw the curve.
const THIN = new Set(['l', 'p', 'c', 'x']);

// Levels whose first reaching is a milestone; they are never thinned.
function milestoneIndexes(list) {
  const keep = new Set();
  for (const m of LEVEL_MILESTONES) {
    const i = list.findIndex((e) => e[0] === 'l' && e[3] >= m);
    if (i >= 0) keep.add(i);
  }
  return keep;
}

// Every second thinnable event of the older half, gone; the rest as they were.
function thin(list, cap) {
  const keep = milestoneIndexes(list);
  const older = list.length - Math.floor(cap / 2);
  let odd = false;
  return list.filter((e, i) => {
    if (i === 0 || i >= older || keep.has(i) || !THIN.has(e[0])) return true;
    odd = !odd;
    return odd;
  });
}

// At most `cap` events: the first one and the latest stay. Past the cap, the
// older half is thinned (level, devotion, Crucible and death counts; never
// shrines, difficulties or milestone levels) until it fits; if it still
// doesn't, the oldest events after the first go.
export function trim(list, cap = JOURNAL_CAP) {
  let out = list;
  while (out.length > cap) {
    const fewer = thin(out, cap);
    if (fewer.length === out.length) break;
    out = fewer;
  }
  if (out.length > cap) out = [out[0], ...out.slice(out.length - cap + 1)];
  return out;
}
