// The geometry of the Journey plot: level over play time for one run or
// several, in the plot's own pixels, so the page only writes it out as SVG.
const LEVEL_TICKS = [1, 25, 50, 75, 100];
const MAX_LEVEL = 100;
// Hours between the time axis's ticks, the first that leaves room for its labels.
const HOUR_STEPS = [0.25, 0.5, 1, 2, 5, 10, 20, 25, 50, 100, 200, 500];
const TICK_ROOM = 64;  // pixels a time label needs
export const PAD = { left: 34, right: 14, top: 12, bottom: 26 };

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

function hourStep(hours, plotWidth) {
  const fits = Math.max(1, Math.floor(plotWidth / TICK_ROOM));
  return HOUR_STEPS.find((s) => hours / s <= fits) ?? HOUR_STEPS[HOUR_STEPS.length - 1];
}

// Everything the SVG needs, in pixels of a `width` × `height` drawing:
// the axes' ticks, one line per run (the first run is the character's own;
// `fell` when the run ended in a hardcore death) and its marks. The time axis spans the longest run, in whole tick steps.
export function plotGeometry(journals, width, height) {
  const x0 = PAD.left;
  const x1 = width - PAD.right;
  const y0 = height - PAD.bottom;
  const y1 = PAD.top;
  const runs = journals.map(levelPoints);
  const longest = Math.max(0, ...runs.flat().map((p) => p[0])) / 3600;
  const step = hourStep(Math.max(longest, HOUR_STEPS[0]), x1 - x0);
  const hours = Math.max(step, Math.ceil(longest / step) * step);
  const x = (play) => r1(x0 + (play / 3600 / hours) * (x1 - x0));
  const y = (level) => r1(y0 - (Math.min(level, MAX_LEVEL) / MAX_LEVEL) * (y0 - y1));
  const xTicks = [];
  for (let h = 0; h <= hours + 1e-9; h += step) xTicks.push({ x: x(h * 3600), hours: h });
  const lines = runs.map((pts, i) => {
    const points = pts.map(([p, l]) => [x(p), y(l)]);
    const fell = (journals[i] || []).some((e) => e[0] === 'h');
    return { points, fell, d: points.map(([px, py], k) => `${k ? 'L' : 'M'}${px} ${py}`).join('') };
  });
  const own = marks(journals[0]);
  return {
    width, height, frame: { x0, x1, y0, y1 }, hours,
    xTicks, yTicks: LEVEL_TICKS.map((level) => ({ y: y(level), level })),
    lines,
    diffs: own.diffs.map((m) => ({ ...m, x: x(m.play) })),
    shrines: own.shrines.map((m) => ({ ...m, x: x(m.play), y: y(m.level) })),
  };
}
