// Live Play's geometry on a made-up world: building the world model from the
// map data (outlines indexed, every transition placed in its area) and
// placing a fresh character from a fog read whose 324 cells all vote. At the
// goal's size (600 areas × 150 outline vertices × 1,500 transitions) and at
// ten times fewer and more areas (transitions scaled alike), so growth shows.
//   node bench/live-geometry.mjs
// `geometryFigures()` gives the rows to other benchmarks.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { buildMapData } from '../site/src/live/mapdata.js';
import { locate } from '../site/src/live/locate.js';
import { syntheticWorld } from '../tests/page/live-synthetic-world.mjs';

const SIZES = [60, 600, 6000];
const GOAL_AREAS = 600;
const GOALS = { model: 100, place: 10 };  // ms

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
  const model = timed(5, () => buildMapData(w.data, w.en));
  const place = timed(21, () => locate(model.out, w.levels, w.fog, null, {}).area);
  if (!place.out) throw new Error('the fog read placed the character nowhere');
  const goal = (ms) => (areas === GOAL_AREAS ? ms : null);
  return [
    { what: 'Live Play: building the world model', ...size, ms: model.first, cpu: model.cpu, warm: model.warm, goal: goal(GOALS.model) },
    { what: 'Live Play: placing from a fog read (324 votes)', ...size, ms: place.first, cpu: place.cpu, warm: place.warm, goal: goal(GOALS.place) },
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
    console.log(`${r.what.padEnd(48)} ${String(r.areas).padStart(5)} areas × ${r.vertices} vertices × ${String(r.transitions).padStart(6)} transitions`
      + `  first ${r.ms.toFixed(2).padStart(7)} ms (processor ${r.cpu.toFixed(2).padStart(7)} ms), then ${r.warm.toFixed(2).padStart(7)} ms  ${goal}`);
  }
}
