// "Shrines left" against the real companion and the stand-in map service of
// the Live Play tests: a synced character with restored, discovered and
// unfound shrines on two difficulties, its save changed while the map is
// open, a character tracked by hand that ticks on the map, a grave seen
// read-only, the map data missing at first, and 400 px. The 4-second sync
// check runs on its real timer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { request, root, startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost } from './browser.mjs';
import { steamCloudSaves, writeSave } from './saves.mjs';
import { writeInstall } from './install.mjs';
import { serviceTexts, startMapService } from './live-world.mjs';
import { addShrines, syntheticWorld } from '../page/live-synthetic-world.mjs';
import { CAVE_ENTRANCE, SHRINES } from '../../site/src/tracker/catalogue.js';

const home = tempHome();
const cloud = steamCloudSaves(home);
const shots = path.join(root, 'screenshots');
const CRYSTAL = 'records/items/materia/compa_aethercrystal.dbr';
const SHARD = 'records/items/crafting/materials/craft_aethershard.dbr';
writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), {
  records: { [CRYSTAL]: { Class: 'ItemRelic', description: 'tagCrystal' }, [SHARD]: { Class: 'ItemRelic', description: 'tagShard' } },
  texts: { tagCrystal: 'Aether Crystal', tagShard: 'Aether Shard' },
});

// The stand-in world places three shrines: Cavern (7546, Foggy Bank) and
// Devil's Aquifer (1517, Burrwitch Outskirts) on the overworld, The Burial
// Cave (1891) inside the cave, drawn at its entrance.
const RAVENNA = {
  name: 'Ravenna', level: 44,
  shrines: { normal: [7546], elite: [1891] },
  found: { normal: [1517], elite: [7546] },
  patch: { 3: { sacks: [{ items: [{ base: CRYSTAL, stack: 12, x: 0 }] }] } },
};
const empty = () => ({ normal: {}, elite: {}, ultimate: {} });
const STATE = {
  chars: [
    { id: 'hand1', name: 'Tamsin', cls: '', level: 20, status: 'alive', created: 1, bonus: 0, done: empty() },
    { id: 'grave1', name: 'Aldric', cls: '', level: 40, status: 'fallen', created: 2, bonus: 0, hc: true,
      link: 'main/_Aldric#fallen-1', diedAt: Date.UTC(2026, 5, 1), deathLevel: 40, cause: '',
      done: { normal: { 7546: 1 }, elite: {}, ultimate: {} } },
  ],
  active: null,
};

let maps;
let bigMaps;
let companion;
let browser;
let page;
let ravenna;

const until = (fn, arg, timeout = 10000) => page.waitForFunction(fn, arg, { timeout });
// Each marker's state on the map shown: shrine key → restored, found or unfound.
const marks = () => page.$$eval('#lfMarks [data-shrine]', (els) =>
  Object.fromEntries(els.map((e) => [e.dataset.shrine, e.getAttribute('class').match(/st-(\w+)/)[1]])));
const markIs = (key, state) => until(([k, s]) => document.querySelector(`#lfMarks [data-shrine="${k}"]`)?.classList.contains('st-' + s), [key, state]);
const tab = (label) => page.click(`#lfTabs [data-lfdiff="${label}"]`);
const shot = async (name, fullPage = false) => {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: path.join(shots, `left-${name}.png`), fullPage });
};

before(async () => {
  writeSave(cloud, '_Ravenna', RAVENNA);
  maps = await startMapService();
  maps.setDown(true);
  companion = await startCompanion({ home, env: { CK_MAP_BASE: maps.base } });
  assert.equal((await request('/api/state', { method: 'POST', body: JSON.stringify(STATE) })).status, 200);
  browser = await launch();
  fs.mkdirSync(shots, { recursive: true });
  page = await newPage(browser, { width: 1440, height: 900 });
  await page.goto(APP_URL);
  await until(() => ck.get().chars.some((c) => c.name === 'Ravenna') && document.querySelector('#gameStatus').textContent.startsWith('Connected'), null, 15000);
  ravenna = await page.evaluate(() => ck.get().chars.find((c) => c.name === 'Ravenna').id);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  await maps?.close();
  await bigMaps?.close();
  fs.rmSync(home, { recursive: true, force: true });
});

test('without map data yet: the shrines left by act, why there is no map and "Try again"; back online the map draws', async () => {
  await page.evaluate((id) => ck.update((s) => { s.active = id; }), ravenna);
  await page.click(`#charCard [data-left="${ravenna}"]`);
  await until(() => /The map needs Grimtools' map data once: check your internet connection/.test(document.querySelector('#lfStage').textContent));
  assert.equal(await page.title(), 'Shrines left · Cairnkeeper');
  assert.equal(await page.isVisible('#trackerView'), false);
  assert.equal(await page.isVisible('#backLink'), true);
  const acts = await page.textContent('#lfActs');
  assert.match(acts, /Act 1: 8 left · 4 need items you hold/, 'Devil\'s Aquifer and The Burial Cave ask for the crystals held');
  assert.match(acts, /Devil's Aquifer.*FOUND.*Offer: Aether Crystal you hold 12/);
  assert.ok(!acts.includes('Cavern'), 'restored on Normal: not left');
  await shot('offline');

  maps.setDown(false);
  await page.click('[data-lfretry]');
  await until(() => !!document.querySelector('#lfSvg'));
  assert.deepEqual(await marks(), { 7546: 'restored', 1517: 'found', 1891: 'unfound' });
  assert.equal(await page.getAttribute('#lfMarks [data-shrine="1891"]', 'aria-label'),
    'The Burial Cave (Burrwitch Outskirts): not found yet · inside Cavern of the Damned, at its entrance');
  assert.equal(await page.textContent('#lfMarks [data-shrine="1517"] title'), "Devil's Aquifer (Devil's Aquifer): discovered but not restored");
  // The outlines are the world's areas, titled.
  assert.deepEqual(await page.$$eval('#lfSvg .lf-areas title', (t) => t.map((x) => x.textContent)), ['Foggy Bank', 'Burrwitch Outskirts', "Devil's Crossing"]);
});

test('each difficulty marks its own; the summary counts what is left, the points and what is held', async () => {
  const sum = await page.textContent('#lfSum');
  assert.match(sum, /54 shrines left on Normal, worth 53 devotion points within the cap of 55\./);
  assert.match(sum, /You hold none of \d+ offerings still asked for.*Aether Shard/);
  assert.match(await page.textContent('#lfTabs'), /Normal54 left.*Elite57 left.*Ultimate62 left/);
  // Shrines the map data can't place are listed, never dropped.
  const off = await page.textContent('#lfOff');
  assert.match(off, /Not on the map/);
  assert.ok(off.includes('Craig\'s Crags') && off.includes("The map data doesn't place it."));

  await tab('elite');
  await markIs('1891', 'restored');
  assert.deepEqual(await marks(), { 7546: 'found', 1517: 'unfound', 1891: 'restored' });
  assert.match(await page.textContent('#lfActs'), /Devil's Aquifer.*Offer: Aether Shard none held/);
  await tab('normal');
  await markIs('7546', 'restored');
});

test('a shrine restored in the game turns on the open map within one sync check', async () => {
  writeSave(cloud, '_Ravenna', { ...RAVENNA, shrines: { normal: [7546, 1517], elite: [1891] } });
  await markIs('1517', 'restored');
  assert.match(await page.textContent('#lfSum'), /53 shrines left on Normal/);
  assert.ok(!(await page.textContent('#lfActs')).includes("Devil's Aquifer"));
});

test('a synced character says why it can\'t tick; picking a shrine tells what it asks and where', async () => {
  await page.click('#lfMarks [data-shrine="1891"]');
  await until(() => document.querySelector('#lfPick h3')?.textContent === 'The Burial Cave');
  const pick = await page.textContent('#lfPick');
  assert.match(pick, /Not found yet/);
  assert.match(pick, /Offer: Aether Crystal you hold 12/);
  assert.match(pick, /Inside Cavern of the Damned: the map shows its entrance/);
  assert.equal(await page.getAttribute('#lfPick .lf-out', 'href'), 'https://www.grimtools.com/map/objects/123');
  await page.click('#lfPick [data-tick]');
  await until(() => /synced from your save files/.test(document.querySelector('#lfNote').textContent));
  assert.equal(await page.evaluate((id) => '1891' in ck.get().chars.find((c) => c.id === id).done.normal, ravenna), false);
  // Off to the cave's own map, where the shrine stands at its place.
  await page.click('#lfPick [data-lfmap]');
  await until(() => document.querySelector('#lfMapPick').value === 'a200');
  assert.deepEqual(await marks(), { 1891: 'unfound' });
  await shot('cave');
});

test('the map, difficulty, zoom and place are kept per character', async () => {
  await page.selectOption('#lfMapPick', 'a79');
  await tab('elite');
  await page.click('[data-lfzoom="in"]');
  await page.click('[data-lfzoom="in"]');
  const box = await page.getAttribute('#lfSvg', 'viewBox');
  await page.reload();
  await until(() => !!document.querySelector('#lfSvg'));
  assert.equal(await page.getAttribute('#lfSvg', 'viewBox'), box);
  assert.equal(await page.getAttribute('#lfTabs [aria-selected=true]', 'data-lfdiff'), 'elite');
  await page.click('[data-lfzoom="fit"]');
  await tab('normal');
});

test('pan and zoom by mouse, wheel and keys move the view box', async () => {
  const vb = async () => (await page.getAttribute('#lfSvg', 'viewBox')).split(' ').map(Number);
  const start = await vb();
  const r = await page.locator('#lfSvg').boundingBox();
  await page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
  await page.mouse.wheel(0, -400);
  await until((w) => Number(document.querySelector('#lfSvg').getAttribute('viewBox').split(' ')[2]) < w, start[2]);
  const zoomed = await vb();
  await page.mouse.down();
  await page.mouse.move(r.x + r.width / 2 + 120, r.y + r.height / 2 + 40, { steps: 4 });
  await page.mouse.up();
  await until((x) => Number(document.querySelector('#lfSvg').getAttribute('viewBox').split(' ')[0]) < x, zoomed[0]);
  await page.focus('#lfSvg');
  const before = await vb();
  await page.keyboard.press('ArrowRight');
  await until((x) => Number(document.querySelector('#lfSvg').getAttribute('viewBox').split(' ')[0]) > x, before[0]);
  await page.keyboard.press('0');
  await until((w) => Number(document.querySelector('#lfSvg').getAttribute('viewBox').split(' ')[2]) === w, start[2]);
  // Two fingers moving apart zoom in.
  await page.evaluate(() => {
    const svg = document.querySelector('#lfSvg');
    const r = svg.getBoundingClientRect();
    const at = (id, type, dx) => svg.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', isPrimary: id === 1,
      bubbles: true, clientX: r.left + r.width / 2 + dx, clientY: r.top + r.height / 2 }));
    at(1, 'pointerdown', -20);
    at(2, 'pointerdown', 20);
    for (let i = 1; i <= 5; i++) { at(1, 'pointermove', -20 - 20 * i); at(2, 'pointermove', 20 + 20 * i); }
    at(1, 'pointerup', -120);
    at(2, 'pointerup', 120);
  });
  await until((w) => Number(document.querySelector('#lfSvg').getAttribute('viewBox').split(' ')[2]) < w * 0.4, start[2]);
  await page.click('[data-lfzoom="fit"]');
  await shot('wide');
});

test('a character tracked by hand ticks shrines on the map, as in the list', async () => {
  await page.goto(APP_URL + '#left/hand1');
  await until(() => !!document.querySelector('#lfSvg'));
  assert.deepEqual(await marks(), { 7546: 'unfound', 1517: 'unfound', 1891: 'unfound' });
  await page.click('#lfMarks [data-shrine="7546"]');
  await page.click('#lfPick [data-tick]');
  await markIs('7546', 'restored');
  assert.equal(await page.evaluate(() => '7546' in ck.get().chars.find((c) => c.id === 'hand1').done.normal), true);
  // From the list: the row's check.
  await page.click('#lfActs [data-tick="1517"]');
  await markIs('1517', 'restored');
  await page.click('#lfPick [data-tick="1517"]');
  await markIs('1517', 'unfound');
  assert.match(await page.textContent('#lfSum'), /54 shrines left on Normal, worth 54 devotion points/);
});

test('a grave from its build dialog: read-only, with the tracker\'s words', async () => {
  await page.goto(APP_URL + '#fallen');
  await page.click('.grave [data-build="grave1"]');
  await page.click('#buildLeft');
  await until(() => document.querySelector('#lfTitle h1')?.textContent === 'Aldric' && !!document.querySelector('#lfSvg'));
  assert.equal(await page.isVisible('#buildModal'), false);
  assert.match(await page.textContent('#lfSum'), /Aldric has fallen: this map is read-only/);
  assert.deepEqual(await marks(), { 7546: 'restored', 1517: 'unfound', 1891: 'unfound' });
  await page.click('#lfActs [data-tick="1517"]');
  await until(() => document.querySelector('#lfNote').textContent === 'Fallen characters are read-only.');
  await markIs('1517', 'unfound');
  await shot('grave');
});

test('at 400 px the view fits the width: the map over the lists', async () => {
  await page.setViewportSize({ width: 400, height: 860 });
  await page.goto(APP_URL + `#left/${ravenna}`);
  await until(() => !!document.querySelector('#lfSvg'));
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 400), 'no sideways scrolling');
  const [map, acts] = await Promise.all(['#lfStage', '#lfActs'].map((s) => page.locator(s).boundingBox()));
  assert.ok(map.width > 340 && acts.y > map.y + map.height, 'the lists stand below the map');
  await shot('narrow');
  assert.deepEqual(page.errors, []);
});

test('in web mode the shrines left are listed, with "The map needs the Cairnkeeper app"', async () => {
  const host = await staticHost();
  const web = await newPage(browser, { width: 1440, height: 900 });
  try {
    await web.addInitScript((st) => localStorage.setItem('qarn-tracker-v1', st), JSON.stringify(STATE));
    await web.goto(host.url + '#left/hand1');
    await web.waitForFunction(() => document.querySelector('#lfStage').textContent.includes('The map needs the Cairnkeeper app'));
    assert.match(await web.textContent('#lfActs'), /Act 1: 9 left/);
    assert.equal(await web.isVisible('#lfMapPick'), false);
    assert.deepEqual(web.errors, []);
  } finally {
    await web.context().close();
    await host.close();
  }
});

test('on a world the size of the game\'s, every shrine of the difficulty stands on the map (screenshots)', async () => {
  const world = addShrines(syntheticWorld({ areas: 600 }), SHRINES.map((s) => s.id), new Set(Object.keys(CAVE_ENTRANCE).map(Number)));
  bigMaps = await startMapService(serviceTexts(world.data, world.en));
  await companion.stop();
  const bigHome = tempHome();
  companion = await startCompanion({ home: bigHome, env: { CK_MAP_BASE: bigMaps.base } });
  const keys = SHRINES.map((s) => s.id);
  const state = { chars: [{ id: 'w1', name: 'Ravenna', cls: '', level: 70, status: 'alive', created: 1, bonus: 0, done: {
    normal: Object.fromEntries(keys.filter((_, i) => i % 2 === 0).map((k) => [k, 1])), elite: {}, ultimate: {} },
  found: { normal: Object.fromEntries(keys.filter((_, i) => i % 5 === 1).map((k) => [k, 1])) } }], active: 'w1' };
  assert.equal((await request('/api/state', { method: 'POST', body: JSON.stringify(state) })).status, 200);
  for (const [size, [width, height]] of Object.entries({ wide: [1440, 900], narrow: [400, 860] })) {
    const view = await newPage(browser, { width, height });
    await view.goto(APP_URL + '#left/w1');
    await view.waitForFunction(() => document.querySelectorAll('#lfMarks [data-shrine]').length > 40, null, { timeout: 20000 });
    await view.click('#lfMarks .st-found');
    await view.evaluate(() => document.fonts.ready);
    await view.screenshot({ path: path.join(shots, `left-world-${size}.png`) });
    assert.deepEqual(view.errors, []);
    await view.context().close();
  }
  await companion.stop();
  companion = null;
  fs.rmSync(bigHome, { recursive: true, force: true });
});
