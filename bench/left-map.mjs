// "Shrines left" drawing the map itself: the made-up world of the Live Play
// benchmark at 600 areas × 150 outline vertices (tests/page/live-synthetic-world.mjs)
// with the 66 shrines on it, relayed by the real companion from a stand-in
// map service, in Chromium at 1440×900:
//   - the first draw of the largest map (the overworld): the view opens on
//     a cave's map, then the picker switches to the overworld, whose outlines
//     and markers are built then; timed from the change to the frame that
//     shows it, and the script's part of that;
//   - panning it by mouse (120 pointer moves), and zooming by wheel: the
//     longest task while moving (the page's long tasks, over 50 ms, counted)
//     and the longest time between two frames.
// Usage: node bench/left-map.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper). Re-runs itself under tests/isolated.sh.
import fs from 'node:fs';
import { request, startCompanion, tempHome } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { serviceTexts, startMapService } from '../tests/e2e/live-world.mjs';
import { addShrines, syntheticWorld } from '../tests/page/live-synthetic-world.mjs';
import { isolate } from './isolated.mjs';
import { loadModules } from '../tests/page/page-modules.mjs';

isolate(import.meta.url, process.argv.slice(2));

const GOALS = { draw: 100, task: 50 };  // ms
const SIZE = { areas: 600, vertices: 150, transitions: 1500 };

const { SHRINES, CAVE_ENTRANCE } = await loadModules(['tracker/catalogue.js']);
const world = addShrines(syntheticWorld(SIZE), SHRINES.map((s) => s.id), new Set(Object.keys(CAVE_ENTRANCE).map(Number)));
const firstCave = Object.values(world.data.mapObjects.shrines).map((o) => world.data.mapAreas[o.mapAreaId].mapId).find((m) => m !== 'a79');
const home = tempHome('ck-bench-');
const maps = await startMapService(serviceTexts(world.data, world.en));
const companion = await startCompanion({ home, env: { CK_MAP_BASE: maps.base } });
const browser = await launch();
try {
  const done = Object.fromEntries(SHRINES.filter((_, i) => i % 3 === 0).map((s) => [s.id, 1]));
  const state = { chars: [{ id: 'b1', name: 'Bench', cls: '', level: 50, status: 'alive', created: 1, bonus: 0,
    done: { normal: done, elite: {}, ultimate: {} }, found: { normal: { 1517: 1, 673: 1 } } }], active: 'b1' };
  if ((await request('/api/state', { method: 'POST', body: JSON.stringify(state) })).status !== 200) throw new Error('state not taken');
  const page = await newPage(browser, { width: 1440, height: 900 });
  page.setDefaultTimeout(60000);
  // Open on the first cave map with shrines, so that the overworld is drawn later, when asked for.
  await page.addInitScript((m) => localStorage.setItem('ck-left', JSON.stringify({ b1: { diff: 'normal', map: m } })), firstCave);
  await page.goto(APP_URL + '#left/b1');
  await page.waitForFunction(() => document.querySelector('#lfSvg') && document.querySelector('#lfMapPick').options.length > 1);
  const cave = await page.$eval('#lfMapPick', (s) => s.value);
  if (cave === 'a79') throw new Error('the view opened on the overworld');
  await page.evaluate(() => {
    globalThis.benchTasks = [];
    new PerformanceObserver((l) => globalThis.benchTasks.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  // The change, then the frame after it has been painted.
  const draw = await page.evaluate(async () => {
    const pick = document.querySelector('#lfMapPick');
    pick.value = 'a79';
    const t0 = performance.now();
    pick.dispatchEvent(new Event('change', { bubbles: true }));
    const script = performance.now() - t0;
    await new Promise((r) => requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0); }));
    return { script, painted: performance.now() - t0, paths: document.querySelectorAll('#lfSvg .lf-areas path').length,
      marks: document.querySelectorAll('#lfMarks [data-shrine]').length };
  });
  const drawTasks = await page.evaluate(() => globalThis.benchTasks.splice(0));

  // Panning and zooming, with every frame's time noted.
  await page.evaluate(() => {
    globalThis.benchFrames = [];
    const frame = (t) => { globalThis.benchFrames.push(t); globalThis.benchRaf = requestAnimationFrame(frame); };
    globalThis.benchRaf = requestAnimationFrame(frame);
  });
  const r = await page.locator('#lfSvg').boundingBox();
  const [cx, cy] = [r.x + r.width / 2, r.y + r.height / 2];
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let i = 1; i <= 120; i++) await page.mouse.move(cx + 300 * Math.sin(i / 12), cy + 160 * Math.cos(i / 15));
  await page.mouse.up();
  for (let i = 0; i < 20; i++) await page.mouse.wheel(0, i < 10 ? -120 : 120);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
  const moving = await page.evaluate(() => {
    cancelAnimationFrame(globalThis.benchRaf);
    const f = globalThis.benchFrames;
    let gap = 0;
    for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]);
    return { tasks: globalThis.benchTasks.splice(0), frames: f.length, gap };
  });
  if (page.errors.length) throw new Error(page.errors.join('; '));

  const longest = (list) => (list.length ? Math.max(...list) : 0);
  const verdict = (ms, goal) => `goal < ${goal} ms: ${ms < goal ? 'met' : 'MISSED'}`;
  console.log(`Shrines left, ${SIZE.areas} areas × ${SIZE.vertices} vertices, the overworld: ${draw.paths} outlines, ${draw.marks} markers, 1440×900`);
  console.log(`  first draw of the largest map   ${draw.painted.toFixed(1).padStart(7)} ms to the painted frame (script ${draw.script.toFixed(1)} ms; long tasks ${drawTasks.map((t) => t.toFixed(0)).join(', ') || 'none'})  ${verdict(draw.painted, GOALS.draw)}`);
  console.log(`  panning (120 moves) and zooming  longest task ${longest(moving.tasks).toFixed(1).padStart(5)} ms (${moving.tasks.length} over 50 ms), ${moving.frames} frames, longest between two ${moving.gap.toFixed(1)} ms  goal: none over ${GOALS.task} ms: ${moving.tasks.some((d) => d > GOALS.task) ? 'MISSED' : 'met'}`);
} finally {
  await browser.close();
  await companion.stop();
  await maps.close();
  fs.rmSync(home, { recursive: true, force: true });
}
