// Live Play's geometry on a made-up world: the world model from the relayed
// texts (read as data, outlines indexed, every transition placed in its
// area), building it alone from the data, and placing a fresh character from
// a fog read whose 324 cells all vote, on the overworld and in a cave (whose
// cells lie outside every outline there: the nearest-vertex rule decides). At the
// goal's size (600 areas × 150 outline vertices × 1,500 transitions) and at
// ten times fewer and more areas (transitions scaled alike), so growth shows.
//   node bench/live-geometry.mjs
// `geometryFigures()` gives the rows to other benchmarks.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { buildMapData, mapDataFromTexts } from '../site/src/live/mapdata.js';
import { locate } from '../site/src/live/locate.js';
import { syntheticWorld } from '../tests/page/live-synthetic-world.mjs';

const SIZES = [60, 600, 6000];
const GOAL_AREAS = 600;
const GOALS = { text: 30, model: 100, place: 5 };  // ms

// The first call's time (the page builds the model once per window, cold),
// its processor time (what it would take on a quiet machine, as the other
// work of a busy one doesn't count), and the median of `runs` more.
function timed(runs, fn) {
  let t = performance.now();
  const c = process.cpuUsage();
  let out = fn();
  const first = performance.now() - t;
  const used = process.cpuUsage(c);
  const times = [];
  for (let i = 0; i < runs; i++) {
    t = performance.now();
    out = fn();
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  return { first, cpu: (used.user + used.system) / 1000, warm: times[runs >> 1], out };
}

// Both figures at one size, in this process.
function measure(areas) {
  const size = { areas, vertices: 150, transitions: areas * 2.5 };
  const w = syntheticWorld(size);
  const texts = {
    data: Object.entries(w.data).map(([k, v]) => `window.${k} = ${JSON.stringify(v)};\n`).join(''),
    en: `var m_l10n_texts = ${JSON.stringify({ en: w.en })};\n`,
  };
  const text = timed(5, () => mapDataFromTexts(texts));
  const model = timed(5, () => buildMapData(w.data, w.en));
  const cave = [{ name: 'levels/undergrounds/cave001.lvl', cells: w.fog[0].cells }];
  const reads = { overworld: w.fog, cave };
  const place = Object.fromEntries(Object.entries(reads).map(([k, fog]) => {
    const t = timed(21, () => locate(text.out, w.levels, fog, null, {}).area);
    if (!t.out) throw new Error(`the fog read ${k} placed the character nowhere`);
    return [k, t];
  }));
  const goal = (ms) => (areas === GOAL_AREAS ? ms : null);
  const row = (what, t, ms) => ({ what, ...size, ms: t.first, cpu: t.cpu, warm: t.warm, goal: goal(ms) });
  return [
    row('Live Play: the world model from the relayed texts', text, GOALS.text),
    row('Live Play: building the world model', model, GOALS.model),
    row('Live Play: placing from a fog read, overworld (324 votes)', place.overworld, GOALS.place),
    row('Live Play: placing from a fog read, cave (324 votes)', place.cave, GOALS.place),
  ];
}

const self = fileURLToPath(import.meta.url);

// One row per size and figure: { what, areas, vertices, transitions, ms (the
// first call), cpu (its processor time), warm (the median after it), goal
// (ms; null off the goal's size) }, times in ms. Each size runs in a fresh process, so that none is warmed by another.
export function geometryFigures() {
  return SIZES.flatMap((areas) => {
    const r = spawnSync(process.execPath, [self, '--size', String(areas)], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`live geometry at ${areas} areas: ${r.stderr.trim()}`);
    return JSON.parse(r.stdout);
  });
}

const sizeArg = process.argv.indexOf('--size');
if (process.argv[1] === self && sizeArg > 0) {
  console.log(JSON.stringify(measure(Number(process.argv[sizeArg + 1]))));
} else if (process.argv[1] === self) {
  for (const r of geometryFigures()) {
    const goal = r.goal === null ? '(growth)' : `goal < ${r.goal} ms: ${r.ms < r.goal ? 'met' : 'MISSED'}`;
    console.log(`${r.what.padEnd(58)} ${String(r.areas).padStart(5)} areas × ${r.vertices} vertices × ${String(r.transitions).padStart(6)} transitions`
      + `  first ${r.ms.toFixed(2).padStart(7)} ms (processor ${r.cpu.toFixed(2).padStart(7)} ms), then ${r.warm.toFixed(2).padStart(7)} ms  ${goal}`);
  }
}
