// Live Play's geometry on a made-up world: the world model from what the
// relay answers (the compact form the real companion cuts from the map
// service's texts, as the page reads it, and the texts themselves, as the
// page reads them from an older companion: read as data, outlines indexed,
// every transition placed in its area), building it alone from the data, and
// placing a fresh character from a fog read whose 324 cells all vote, on the
// overworld and in a cave (whose cells lie outside every outline there: the
// nearest-vertex rule decides). At the goal's size (600 areas × 150 outline
// vertices × 1,500 transitions) and at ten times fewer and more areas
// (transitions scaled alike), so growth shows.
//   node bench/live-geometry.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper). Re-runs itself under tests/isolated.sh.
// `geometryFigures()` gives the rows to other benchmarks (run in a network namespace of their own).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildMapData, mapDataFromModel, mapDataFromTexts } from '../site/src/live/mapdata.js';
import { locate } from '../site/src/live/locate.js';
import { dataDir, put, request, startCompanion, tempHome } from '../tests/companion/harness.mjs';
import { serviceTexts } from '../tests/e2e/live-world.mjs';
import { syntheticWorld } from '../tests/page/live-synthetic-world.mjs';
import { isolate } from './isolated.mjs';

const SIZES = [60, 600, 6000];
const GOAL_AREAS = 600;
const GOALS = { relay: 30, model: 100, place: 5 };  // ms
const worldOf = (areas) => syntheticWorld({ areas, vertices: 150, transitions: areas * 2.5 });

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

// The compact form of each size's texts, as the companion relays it, written
// to `dir` as <areas>.bin. The texts are placed as the relay's fresh copies:
// at 6,000 areas the data text is past what a fetch takes.
async function relayModels(dir) {
  for (const areas of SIZES) {
    const w = worldOf(areas);
    const home = tempHome('ck-bench-');
    const texts = serviceTexts(w.data, w.en);
    for (const name of ['data', 'en']) put(path.join(dataDir(home), 'grimtools', name + '.js'), texts[name]);
    const companion = await startCompanion({ home });
    try {
      const r = await request('/api/gt?f=model');
      if (r.status !== 200) throw new Error(`the relay answered ${r.status}: ${r.body.trim()}`);
      fs.writeFileSync(path.join(dir, `${areas}.bin`), r.buf);
    } finally {
      await companion.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  }
}

// Every figure at one size, in this process; `relayed` is the relay's compact form.
function measure(areas, relayed) {
  const size = { areas, vertices: 150, transitions: areas * 2.5 };
  const w = worldOf(areas);
  const bytes = new Uint8Array(relayed).slice().buffer;
  const texts = serviceTexts(w.data, w.en);
  const relay = timed(5, () => mapDataFromModel(bytes));
  const text = timed(5, () => mapDataFromTexts(texts));
  const model = timed(5, () => buildMapData(w.data, w.en));
  const cave = [{ name: 'levels/undergrounds/cave001.lvl', cells: w.fog[0].cells }];
  const reads = { overworld: w.fog, cave };
  const place = Object.fromEntries(Object.entries(reads).map(([k, fog]) => {
    const t = timed(21, () => locate(relay.out, w.levels, fog, null, {}).area);
    if (!t.out) throw new Error(`the fog read ${k} placed the character nowhere`);
    return [k, t];
  }));
  const goal = (ms) => (areas === GOAL_AREAS ? ms : null);
  const row = (what, t, ms) => ({ what, ...size, ms: t.first, cpu: t.cpu, warm: t.warm, goal: goal(ms) });
  return [
    row("Live Play: the world model from the relay's compact form", relay, GOALS.relay),
    row('Live Play: the world model from the relayed texts (an older companion)', text, null),
    row('Live Play: building the world model', model, GOALS.model),
    row('Live Play: placing from a fog read, overworld (324 votes)', place.overworld, GOALS.place),
    row('Live Play: placing from a fog read, cave (324 votes)', place.cave, GOALS.place),
  ];
}

const self = fileURLToPath(import.meta.url);

// One row per size and figure: { what, areas, vertices, transitions, ms (the
// first call), cpu (its processor time), warm (the median after it), goal
// (ms; null off the goal's size) }, times in ms. The companion relays every
// size's world first; then each size runs in a fresh process, so that none is warmed by another.
export function geometryFigures() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-geometry-'));
  try {
    const run = (args, what) => {
      const r = spawnSync(process.execPath, [self, ...args], { encoding: 'utf8', env: process.env });
      if (r.status !== 0) throw new Error(`live geometry, ${what}: ${r.stderr.trim()}`);
      return r.stdout;
    };
    run(['--relay', dir], 'relaying the worlds');
    return SIZES.flatMap((areas) => JSON.parse(run(['--size', String(areas), '--model', path.join(dir, `${areas}.bin`)], `${areas} areas`)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const arg = (name) => process.argv[process.argv.indexOf(name) + 1];
if (process.argv[1] === self && process.argv.includes('--relay')) {
  await relayModels(arg('--relay'));
} else if (process.argv[1] === self && process.argv.includes('--size')) {
  console.log(JSON.stringify(measure(Number(arg('--size')), fs.readFileSync(arg('--model')))));
} else if (process.argv[1] === self) {
  isolate(import.meta.url, process.argv.slice(2));
  for (const r of geometryFigures()) {
    const goal = r.goal === null ? '(growth)' : `goal < ${r.goal} ms: ${r.ms < r.goal ? 'met' : 'MISSED'}`;
    console.log(`${r.what.padEnd(58)} ${String(r.areas).padStart(5)} areas × ${r.vertices} vertices × ${String(r.transitions).padStart(6)} transitions`
      + `  first ${r.ms.toFixed(2).padStart(7)} ms (processor ${r.cpu.toFixed(2).padStart(7)} ms), then ${r.warm.toFixed(2).padStart(7)} ms  ${goal}`);
  }
}
