// The geometry of the Journey plot: level over play time (or play time over
// level) for one run or several, in the plot's own pixels, so the page only
// writes it out as SVG.
const LEVEL_TICKS = [1, 25, 50, 75, 100];
const MAX_LEVEL = 100;
// Hours between the time axis's ticks, the first that leaves room for its labels.
const HOUR_STEPS = [0.25, 0.5, 1, 2, 5, 10, 20, 25, 50, 100, 200, 500];
const TICK_ROOM = 64;  // pixels a time label needs along the bottom
const ROW_ROOM = 30;   // and up the side
export const PAD = { left: 34, right: 14, top: 12, bottom: 26 };
const LEFT_FOR_TIMES = 62;  // the left edge when the side carries times ("10 h 30 m")

const LEVEL_KINDS = new Set(['f', 'l', 'h']);

// The run as [play seconds, level] at each level change, ending at the
// latest play time the journal knows (the run went on after its last level).
export function levelPoints(journal) {
  const pts = [];
  let end = 0;
  for (const e of journal || []) {
    end = Math.max(end, e[2]);
    if (!LEVEL_KINDS.has(e[0])) continue;
    const last = pts[pts.length - 1];
    if (!last || e[3] !== last[1]) pts.push([e[2], e[3]]);
  }
  const last = pts[pts.length - 1];
  if (last && end > last[0]) pts.push([end, last[1]]);
  return pts;
}

// The level the run had reached at each event, for marks drawn on the curve.
function levelsAlong(journal) {
  let level = 0;
  return journal.map((e) => {
    if (LEVEL_KINDS.has(e[0])) level = e[3];
    return level;
  });
}

// Difficulties entered and shrines restored, each at its play time and the level then.
export function marks(journal) {
  const levels = levelsAlong(journal || []);
  const out = { diffs: [], shrines: [] };
  (journal || []).forEach((e, i) => {
    if (e[0] === 'd') out.diffs.push({ play: e[2], diff: e[3], level: levels[i] });
    if (e[0] === 's') out.shrines.push({ play: e[2], key: e[3], diff: e[4], level: levels[i] });
  });
  return out;
}

const r1 = (v) => Math.round(v * 10) / 10;

function hourStep(hours, length, room) {
  const fits = Math.max(1, Math.floor(length / room));
  return HOUR_STEPS.find((s) => hours / s <= fits) ?? HOUR_STEPS[HOUR_STEPS.length - 1];
}

// Play time along `length` pixels, a label every `room` pixels at least:
// whole tick steps spanning the longest run drawn.
function timeScale(longestSec, length, room) {
  const longest = longestSec / 3600;
  const step = hourStep(Math.max(longest, HOUR_STEPS[0]), length, room);
  const hours = Math.max(step, Math.ceil(longest / step) * step);
  const ticks = [];
  for (let h = 0; h <= hours + 1e-9; h += step) ticks.push(h);
  return { hours, ticks, at: (play) => (play / 3600 / hours) * length };
}

const levelAt = (level, length) => (Math.min(level, MAX_LEVEL) / MAX_LEVEL) * length;

// Everything the SVG needs, in pixels of a `width` × `height` drawing: the
// axes' ticks, one line per run (the first run is the character's own;
// `fell` when the run ended in a hardcore death; `dot` when it is a single
// reading, drawn as a point) and its marks. `by` "time" plots level over
// play time, the time axis spanning the longest run in whole tick steps;
// "level" plots play time over the level reached, so runs compare by how far
// each got.
export function plotGeometry(journals, width, height, by = 'time') {
  const byLevel = by === 'level';
  const x0 = byLevel ? LEFT_FOR_TIMES : PAD.left;
  const x1 = width - PAD.right;
  const y0 = height - PAD.bottom;
  const y1 = PAD.top;
  const runs = journals.map(levelPoints);
  const longest = Math.max(0, ...runs.flat().map((p) => p[0]));
  const time = byLevel ? timeScale(longest, y0 - y1, ROW_ROOM) : timeScale(longest, x1 - x0, TICK_ROOM);
  // [x, y] of a reading at play seconds `play` and level `level`.
  const at = byLevel
    ? (play, level) => [r1(x0 + levelAt(level, x1 - x0)), r1(y0 - time.at(play))]
    : (play, level) => [r1(x0 + time.at(play)), r1(y0 - levelAt(level, y0 - y1))];
  const timeTicks = time.ticks.map((hours) => ({ hours, at: at(hours * 3600, 0) }));
  const levelTicks = LEVEL_TICKS.map((level) => ({ level, at: at(0, level) }));
  const [xTicks, yTicks] = byLevel
    ? [levelTicks.map((t) => ({ x: t.at[0], level: t.level })), timeTicks.map((t) => ({ y: t.at[1], hours: t.hours }))]
    : [timeTicks.map((t) => ({ x: t.at[0], hours: t.hours })), levelTicks.map((t) => ({ y: t.at[1], level: t.level }))];
  const lines = runs.map((pts, i) => {
    const points = pts.map(([p, l]) => at(p, l));
    const fell = (journals[i] || []).some((e) => e[0] === 'h');
    const dot = points.length > 0 && points.every(([px, py]) => px === points[0][0] && py === points[0][1]);
    return { points, fell, dot, d: points.map(([px, py], k) => `${k ? 'L' : 'M'}${px} ${py}`).join('') };
  });
  const own = marks(journals[0]);
  return {
    width, height, by: byLevel ? 'level' : 'time', frame: { x0, x1, y0, y1 }, hours: time.hours,
    xTicks, yTicks,
    lines,
    diffs: own.diffs.map((m) => ({ ...m, x: at(m.play, m.level)[0] })),
    shrines: own.shrines.map((m) => {
      const [x, y] = at(m.play, m.level);
      return { ...m, x, y };
    }),
  };
}
