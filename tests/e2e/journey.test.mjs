// The Journey against the real companion: a save rewritten as its character
// levels, enters Elite and restores shrines becomes a journal, a plot and a
// list of events; a rival that dies gets a journey frozen at its death, and
// the two runs compare. Screenshots wide, narrow and compared.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { saveEnv, steamCloudSaves, writeSave } from './saves.mjs';
import { decode } from '../../site/src/journey/journal.js';
import { plotGeometry } from '../../site/src/journey/plot.js';

const home = tempHome();
const cloud = steamCloudSaves(home);
const shots = path.join(root, 'screenshots');
const H = 3600;
let companion;
let browser;
let page;

// Ann's run, one save after another: level, play time, difficulty, shrines.
const ANN = { name: 'Ann', masteries: ['01', '03'] };
const ANN_RUN = [
  { level: 1, playTime: 0 },
  { level: 12, playTime: 2 * H, shrines: { normal: [1515] } },
  { level: 30, playTime: 5 * H, shrines: { normal: [1515, 7546, 1517] } },
  { level: 52, playTime: 9 * H, lastDifficulty: 1, shrines: { normal: [1515, 7546, 1517], elite: [1515] } },
];
const BOB = { name: 'Bob', masteries: ['05'] };
const BOB_RUN = [
  { level: 8, playTime: H },
  { level: 20, playTime: 3 * H, shrines: { normal: [1515] } },
  { level: 20, playTime: 4 * H, shrines: { normal: [1515] }, deaths: 1 },
];

const char = (name) => page.evaluate((n) => ck.get().chars.find((c) => c.name === n), name);
const kinds = async (name) => decode((await char(name))?.journal).map((e) => e[0]);

async function play(folder, base, step) {
  writeSave(cloud, folder, { ...base, ...step });
  await waitFor(async () => {
    const c = await char(base.name);
    return c && c.snap?.stats?.playTime === step.playTime && (!step.deaths || c.status === 'fallen');
  }, { timeout: 12000, every: 100 });
}

before(async () => {
  // Both folders from the start: a new folder is found only at the next rescan, 30 s on.
  writeSave(cloud, '_Ann', { ...ANN, ...ANN_RUN[0] });
  writeSave(cloud, '_Bob', { ...BOB, ...BOB_RUN[0] });
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  page = await newPage(browser, { width: 1440, height: 900 });
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 10000 });
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('each save written while playing adds what changed to the journal', async () => {
  for (const step of ANN_RUN.slice(1)) await play('_Ann', ANN, step);
  assert.deepEqual(await kinds('Ann'), ['f', 'l', 's', 'p', 'l', 's', 's', 'p', 'l', 'd', 's', 'p']);
  const [first, , shrine] = decode((await char('Ann')).journal);
  assert.deepEqual(first.slice(2), [0, 1, 0, 0, 0, 0, 0]);
  assert.deepEqual(shrine.slice(2), [2 * H, 1515, 0]);
  for (const step of BOB_RUN.slice(1)) await play('_Bob', BOB, step);
  assert.deepEqual(await kinds('Bob'), ['f', 'l', 's', 'p', 'h']);
});

test('the Journey opens from the card with the plot and the events, newest first', async () => {
  await page.selectOption('#charSel', { label: 'Ann' });
  await page.click('#charCard [data-journey]');
  await page.waitForSelector('#journeyView .jr-plot');
  const ann = await char('Ann');
  assert.equal(page.url(), `${APP_URL}#journey/${ann.id}`);
  const events = await page.$$eval('.jr-events li span', (els) => els.map((e) => e.textContent));
  assert.deepEqual(events.slice(0, 4), ['4 devotion points unlocked', 'Restored The Burial Cave (Burial Hill) — Elite',
    'Entered Elite · 9 h 0 m played', 'Reached level 52 · 9 h 0 m played']);
  assert.equal(events[events.length - 1], 'First seen at level 1 · 0 m played');

  // The page draws what the geometry gives for its width.
  const [width, height] = await page.$eval('.jr-plot', (svg) => [svg.width.baseVal.value, svg.height.baseVal.value]);
  const g = plotGeometry([decode(ann.journal)], width, height);
  assert.equal(await page.getAttribute('.jr-line.own', 'd'), g.lines[0].d);
  const { y0, y1 } = g.frame;
  const levelAt = (y) => Math.round(((y0 - y) / (y0 - y1)) * 100);
  const points = g.lines[0].points;
  assert.deepEqual(points.map(([, y]) => levelAt(y)), [1, 12, 30, 52]);
  assert.equal(points[0][0], g.frame.x0);
  assert.ok(points.every(([x], i) => !i || x > points[i - 1][0]), 'play time moves right');
  assert.equal(await page.locator('.jr-shrine').count(), 4);
  assert.equal(await page.locator('.jr-diff').count(), 1);
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: path.join(shots, 'journey-app-wide.png'), fullPage: true });
});

test('runs compare: the fallen rival overlaid and both in the milestones table', async () => {
  const bob = await char('Bob');
  await page.check(`[data-compare="${bob.id}"]`);
  await page.waitForSelector(`.jr-line.other[data-run="${bob.id}"]`);
  const rows = await page.$$eval('.jr-miles tbody tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  assert.deepEqual(rows, [
    ['Ann', '9 h 0 m', '–', '–', '9 h 0 m', '–', (4 / 9).toFixed(1)],
    ['† Bob', '–', '–', '–', '–', '–', (1 / 4).toFixed(1)],
  ]);
  await page.screenshot({ path: path.join(shots, 'journey-app-compare.png'), fullPage: true });
});

test('a grave opens the journey frozen at the death, readable at 400 px', async () => {
  const narrow = await newPage(browser, { width: 400, height: 800 });
  await narrow.goto(APP_URL + '#fallen');
  await narrow.waitForSelector('.grave [data-journey]');
  await narrow.evaluate(() => document.fonts.ready);
  await narrow.screenshot({ path: path.join(shots, 'journey-app-hall-narrow.png'), fullPage: true });
  await narrow.click('.grave [data-journey]');
  await narrow.waitForSelector('#journeyView .jr-plot');
  assert.equal(await narrow.textContent('.jr-events li span'), '† Fell at level 20 · 4 h 0 m played');
  const box = await narrow.locator('.jr-plot').boundingBox();
  assert.ok(box.width <= 400 && box.width >= 300, `plot ${box.width} px wide`);
  assert.equal(await narrow.evaluate(() => document.documentElement.scrollWidth), 400, 'nothing wider than the window');
  await narrow.evaluate(() => document.fonts.ready);
  await narrow.screenshot({ path: path.join(shots, 'journey-app-narrow.png'), fullPage: true });
  assert.deepEqual(narrow.errors, []);
  await narrow.context().close();
  assert.deepEqual(page.errors, []);
});
