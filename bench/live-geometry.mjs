// Live Play's geometry on a made-up world: the world model from what the
// relay answers (the compact form the real companion cuts from the map
// service's texts, as the page reads it, and the texts themselves, as the
// page reads them from an older companion: read as data, outlines indexed,
// every transition placed in its area), building it alone from the data, and
// placing a fresh character from a fog read whose 324 cells all vote, on the
// overworld and in a cave (whose cells lie outside every outline there: the
// nearest-vertex rule decides). At the goal's size (600 areas × 150 outline
// vertices × 1,500 transitions) and at ten times fewer and more areas
// (transitions scaled alike), so growth shows; and the page's first reads in
// Chromium, the app window's engine.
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
import { dataDir, put, request, root, startCompanion, tempHome } from '../tests/companion/harness.mjs';
import { launch } from '../tests/e2e/browser.mjs';
import { serviceTexts } from '../tests/e2e/live-world.mjs';
import { syntheticWorld } from '../tests/page/live-synthetic-world.mjs';
import { isolate } from './isolated.mjs';

const SIZES = [60, 600, 6000];
const GOAL_AREAS = 600;
const GOALS = { relay: 30, model: 100, place: 5 };  // ms
const sizeOf = (areas) => ({ areas, vertices: 150, transitions: areas * 2.5 });
const worldOf = (areas) => syntheticWorld(sizeOf(areas));

// The first call's time (the page builds the model once per window, cold),
// its processor time (what it would take on a quiet machine, as the other
// work of a busy one doesn't count); `warm` adds the median of `runs` more.
// The first calls are made in the page's order (the model, then fog reads)
// before any more, so that none meets the garbage of repeated runs.
function first(fn) {
  const t = performance.now();
  const c = process.cpuUsage();
  const out = fn();
  const ms = performance.now() - t;
  const used = process.cpuUsage(c);
  return { first: ms, cpu: (used.user + used.system) / 1000, out, fn };
}

function warm(timing, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    timing.fn();
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  return { ...timing, warm: times[runs >> 1] };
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
  const size = sizeOf(areas);
  const w = worldOf(areas);
  const bytes = new Uint8Array(relayed).slice().buffer;
  const texts = serviceTexts(w.data, w.en);
  // The made-up world is none of the page's: it is collected first, so that
  // the collections the page's code meets don't copy it.
  globalThis.gc();
  const relayFirst = first(() => mapDataFromModel(bytes));
  const cave = [{ name: 'levels/undergrounds/cave001.lvl', cells: w.fog[0].cells }];
  const reads = { overworld: w.fog, cave };
  const placeFirst = Object.fromEntries(Object.entries(reads).map(([k, fog]) => {
    const t = first(() => locate(relayFirst.out, w.levels, fog, null, {}).area);
    if (!t.out) throw new Error(`the fog read ${k} placed the character nowhere`);
    return [k, t];
  }));
  const relay = warm(relayFirst, 5);
  const place = Object.fromEntries(Object.entries(placeFirst).map(([k, t]) => [k, warm(t, 21)]));
  const text = warm(first(() => mapDataFromTexts(texts)), 5);
  const model = warm(first(() => buildMapData(w.data, w.en)), 5);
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

// The page's first reads in Chromium, the app window's engine: the model
// from the compact form, then a fog read on the overworld and one in a cave,
// each size in a page of its own, the modules bundled as the page build
// bundles them. Rows as `measure`'s, without the processor time.
async function chromiumRows(dir) {
  const { build } = await import('esbuild');
  const entry = "import { mapDataFromModel } from './site/src/live/mapdata.js';\n"
    + "import { locate } from './site/src/live/locate.js';\nglobalThis.live = { mapDataFromModel, locate };";
  const bundled = await build({ stdin: { contents: entry, resolveDir: root }, bundle: true, write: false, format: 'iife' });
  const html = `<!doctype html><script>${bundled.outputFiles[0].text}</script>`;
  const browser = await launch();
  const rows = [];
  try {
    for (const areas of SIZES) {
      const w = worldOf(areas);
      const bytes = fs.readFileSync(path.join(dir, `${areas}.bin`));
      const page = await browser.newPage();
      await page.route('http://bench.invalid/**', (r) => r.fulfill(r.request().url().endsWith('.bin') ? { body: bytes } : { contentType: 'text/html', body: html }));
      await page.goto('http://bench.invalid/');
      const t = await page.evaluate(async ({ levels, cells, runs }) => {
        const relayed = await (await fetch('/model.bin')).arrayBuffer();
        const { mapDataFromModel, locate } = globalThis.live;
        // The first calls in the page's order, then the later ones.
        const first = (fn) => {
          const t0 = performance.now();
          const out = fn();
          return { first: performance.now() - t0, out, fn };
        };
        const warm = ({ first: ms, fn }) => {
          const times = [];
          for (let i = 0; i < runs; i++) {
            const t0 = performance.now();
            fn();
            times.push(performance.now() - t0);
          }
          return { first: ms, warm: times.sort((a, b) => a - b)[runs >> 1] };
        };
        const model = first(() => mapDataFromModel(relayed));
        const fog = (name) => first(() => locate(model.out, levels, [{ name, cells: Uint8Array.from(cells) }], null, {}).area);
        const overworld = fog('levels/region0a001.lvl');
        const cave = fog('levels/undergrounds/cave001.lvl');
        return { model: warm(model), overworld: warm(overworld), cave: warm(cave) };
      }, { levels: w.levels, cells: [...w.fog[0].cells], runs: 5 });
      await page.close();
      const size = sizeOf(areas);
      const row = (what, r, goal) => ({ what, ...size, ms: r.first, cpu: null, warm: r.warm, goal: areas === GOAL_AREAS ? goal : null });
      rows.push(
        row("Live Play in Chromium: the world model from the relay's compact form", t.model, GOALS.relay),
        row('Live Play in Chromium: placing from a fog read, overworld (324 votes)', t.overworld, GOALS.place),
        row('Live Play in Chromium: placing from a fog read, cave (324 votes)', t.cave, GOALS.place),
      );
    }
  } finally {
    await browser.close();
  }
  return rows;
}

// One row per size and figure: { what, areas, vertices, transitions, ms (the
// first call), cpu (its processor time), warm (the median after it), goal
// (ms; null off the goal's size) }, times in ms. The companion relays every
// size's world first; then each size runs in a fresh process, so that none is
// warmed by another. With `chromium`, the rows of `chromiumRows` follow.
export function geometryFigures({ chromium = false } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-geometry-'));
  try {
    const run = (args, what, script = true) => {
      const r = spawnSync(process.execPath, script ? [self, ...args] : args, { encoding: 'utf8', env: process.env });
      if (r.status !== 0) throw new Error(`live geometry, ${what}: ${r.stderr.trim()}`);
      return r.stdout;
    };
    run(['--relay', dir], 'relaying the worlds');
    const rows = SIZES.flatMap((areas) => JSON.parse(run(['--expose-gc', self, '--size', String(areas), '--model', path.join(dir, `${areas}.bin`)], `${areas} areas`, false)));
    return chromium ? [...rows, ...JSON.parse(run(['--chromium', dir], 'in Chromium'))] : rows;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const arg = (name) => process.argv[process.argv.indexOf(name) + 1];
if (process.argv[1] === self && process.argv.includes('--relay')) {
  await relayModels(arg('--relay'));
} else if (process.argv[1] === self && process.argv.includes('--chromium')) {
  console.log(JSON.stringify(await chromiumRows(arg('--chromium'))));
} else if (process.argv[1] === self && process.argv.includes('--size')) {
  console.log(JSON.stringify(measure(Number(arg('--size')), fs.readFileSync(arg('--model')))));
} else if (process.argv[1] === self) {
  isolate(import.meta.url, process.argv.slice(2));
  for (const r of geometryFigures({ chromium: true })) {
    const goal = r.goal === null ? '(growth)' : `goal < ${r.goal} ms: ${r.ms < r.goal ? 'met' : 'MISSED'}`;
    const cpu = r.cpu === null ? '' : ` (processor ${r.cpu.toFixed(2).padStart(7)} ms)`;
    console.log(`${r.what.padEnd(72)} ${String(r.areas).padStart(5)} areas × ${r.vertices} vertices × ${String(r.transitions).padStart(6)} transitions`
      + `  first ${r.ms.toFixed(2).padStart(7)} ms${cpu}, then ${r.warm.toFixed(2).padStart(7)} ms  ${goal}`);
  }
}
