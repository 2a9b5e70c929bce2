// "All characters" against the real companion, in the layouts of the
// current game (1.3): two hardcore and two softcore saves with different
// progress, offerings split over their bags and personal stashes, both
// shared stashes and both material storages, and a fake install whose item
// records name them. The 4-second check runs on its real timer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, startCompanion } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { writeSave } from './saves.mjs';
import { CRYSTAL, PLATING, V, offeringsHome, stack } from './offerings.mjs';

const CHECK_MS = 4000;
const { home, cloud, writeStash, writeStorage } = offeringsHome();
const shots = path.join(root, 'screenshots');
const bags = (...items) => ({ version: V, sacks: [{ items }] });
const stash = (...items) => ({ version: V, pages: [{ name: 'Mats', items }] });

// The five shrines of Normal that ask for an Aether Crystal: 1515, 1517, 1891, 2036 and 12268.
const HERA = { name: 'Hera', level: 40, shrines: { normal: [1515, 1517] }, patch: { 3: bags(stack(CRYSTAL, 30)), 4: stash(stack(CRYSTAL, 5)) } };
const ASH = { name: 'Ash', level: 70, shrines: { normal: [1515, 1517, 1891, 2036, 7546], elite: [7546] } };
const SOL = { name: 'Sol', hardcore: false, level: 20, shrines: { normal: [1515] }, patch: { 3: bags(stack(CRYSTAL, 400)) } };
const BRYN = { name: 'Bryn', hardcore: false, level: 8, patch: { 4: stash(stack(CRYSTAL, 7)) } };

let companion;
let browser;
let page;

const until = (fn, arg, timeout = 10000) => page.waitForFunction(fn, arg, { timeout });
// The character rows as the table shows them: name, mode, and per difficulty what it says.
const rows = () => page.$$eval('#alRows .al-row', (trs) => trs.map((tr) => [
  tr.querySelector('.al-name').textContent, tr.querySelector('.al-mode').textContent,
  ...[...tr.querySelectorAll('.al-diff')].map((td) => td.textContent.replace(/\s+/g, ' ').trim())]));
// An offering's row: its shrines and per mode column what the cell says and where it sits.
const offering = (name) => page.$$eval('#alOffers tbody tr', (trs, n) => {
  const tr = trs.find((x) => x.dataset.offering === n);
  return tr && [...tr.querySelectorAll('td')].map((td) => td.innerText.replace(/\s+/g, ' ').trim());
}, name);
const shot = async (name, fullPage = true) => {
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: path.join(shots, `all-${name}.png`), fullPage });
};

before(async () => {
  writeSave(cloud, '_Hera', HERA);
  writeSave(cloud, '_Ash', ASH);
  writeSave(cloud, '_Sol', SOL);
  writeSave(cloud, '_Bryn', BRYN);
  writeStash('transfer.gsh', [{ items: [stack(CRYSTAL, 2)] }]);
  writeStash('transfer.gst', [{ items: [stack(CRYSTAL, 500), stack(PLATING, 50, 1)] }]);
  writeStorage('reagents.gsh', [{ record: CRYSTAL, count: 120 }]);
  writeStorage('reagents.gst', [{ record: CRYSTAL, count: 1000 }, { record: PLATING, count: 60 }]);
  companion = await startCompanion({ home });
  browser = await launch();
  fs.mkdirSync(shots, { recursive: true });
  page = await newPage(browser, { width: 1440, height: 900 });
  await page.goto(APP_URL);
  await until(() => document.querySelector('#gameStatus').textContent.startsWith('Connected') && /\(2 hardcore\)/.test(document.querySelector('#syncStatus').textContent), null, 15000);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the header offers every character at once, and the rows tell each one\'s shrines left and points', async () => {
  await until(() => !document.querySelector('#allLink').hidden);
  assert.deepEqual(await page.evaluate(() => ck.get().chars.map((c) => c.name).sort()), ['Ash', 'Hera'], 'softcore saves stay out of the tracker');
  await page.click('#allLink');
  await until(() => location.hash === '#all' && document.querySelectorAll('#alRows .al-row').length === 4);
  assert.equal(await page.title(), 'All characters · Cairnkeeper');
  await page.click('[data-alsort="name"]');
  // Every expansion owned: 55, 58 and 62 shrines seen (the four secret ones hidden); 55 points at most.
  assert.deepEqual(await rows(), [
    // Ash's save unlocked 6 points: 49 to the cap.
    ['Ash', 'Hardcore', '50 left +49 devotion', '57 left +49 devotion', '62 left +49 devotion'],
    ['Bryn', 'Softcore', '55 left +55 devotion', '58 left +55 devotion', '62 left +55 devotion'],
    ['Hera', 'Hardcore', '53 left +53 devotion', '58 left +53 devotion', '62 left +53 devotion'],
    ['Sol', 'Softcore', '54 left +54 devotion', '58 left +54 devotion', '62 left +54 devotion'],
  ]);
  assert.match(await page.textContent('#alNear'), /^Normal: Ash is closest, 50 shrines left/);
  assert.match(await page.textContent('#alNear'), /Elite: Ash is closest, 57 shrines left/);
});

test('offerings count the shrines of the listed characters, and each mode\'s account once', async () => {
  // Crystals: Hera wants 3, Ash 1 (Splendors), Sol 4, Bryn 5.
  assert.deepEqual(await offering('Aether Crystal'), ['13',
    "4 shrines · hold 157 2 in the shared stash · 120 in the Smuggler's storage · Hera: 30 in bags, 5 in stash",
    "9 shrines · hold 1,907 500 in the shared stash · 1,000 in the Smuggler's storage · Bryn: 7 in stash · Sol: 400 in bags"]);
  assert.deepEqual(await offering('Scavenged Plating'), ['4', '2 shrines · none held', "2 shrines · hold 110 50 in the shared stash · 60 in the Smuggler's storage"]);
  assert.deepEqual(await offering('Chipped Claw'), ['4', '2 shrines · none held', '2 shrines · none held']);
  const short = await page.$$eval('#alShort details', (ds) => ds.map((d) => [d.querySelector('summary').textContent, d.querySelector('p').textContent]));
  assert.equal(short.length, 2);
  assert.match(short[0][0], /^Hardcore holds none of \d+ offerings still wanted by \d+ shrines$/);
  assert.match(short[0][1], /Scavenged Plating/);
  assert.match(short[1][0], /^Softcore holds none of/);
  assert.doesNotMatch(short[1][1], /Scavenged Plating|Aether Crystal/);
  await shot('1440');
  // All three difficulties: Elite and Ultimate ask shards of five shrines each, Malmouth one on Normal: 11 for each character.
  await page.click('[data-aldiff="all"]');
  await until(() => document.querySelector('#alOffers [data-offering="Aether Shard"]'));
  assert.equal((await offering('Aether Crystal'))[0], '13');
  assert.deepEqual((await offering('Aether Shard')).slice(1), ['22 shrines · none held', '22 shrines · none held']);
});

test('the mode and text filters narrow the rows, who is closest and the offerings', async () => {
  await page.selectOption('#alMode', 'sc');
  await until(() => document.querySelectorAll('#alRows .al-row').length === 2);
  assert.deepEqual((await rows()).map((r) => r[0]), ['Bryn', 'Sol']);
  assert.match(await page.textContent('#alNear'), /^Normal: Sol is closest, 54 shrines left/);
  assert.deepEqual(await page.$$eval('#alOffers thead th', (ths) => ths.map((t) => t.textContent)), ['Offering', 'Shrines', 'Softcore']);
  await page.fill('#alText', 'bry');
  await until(() => document.querySelectorAll('#alRows .al-row').length === 1);
  assert.equal(await page.textContent('#alCount'), '1 of 4');
  // Kept in this browser: the sort, the filter and the difficulty come back after a reload.
  await page.reload();
  await until(() => document.querySelectorAll('#alRows .al-row').length === 1);
  assert.equal(await page.inputValue('#alText'), 'bry');
  assert.equal(await page.inputValue('#alMode'), 'sc');
  assert.equal(await page.getAttribute('[data-aldiff="all"]', 'aria-selected'), 'true');
  assert.equal(await page.getAttribute('#alHead th[aria-sort]', 'aria-sort'), 'ascending');
  await page.fill('#alText', '');
  await page.selectOption('#alMode', 'all');
  await page.click('[data-aldiff="normal"]');
  await until(() => document.querySelectorAll('#alRows .al-row').length === 4);
});

test('a save change shows within one sync check', async () => {
  writeSave(cloud, '_Hera', { ...HERA, shrines: { normal: [1515, 1517, 1891, 2036, 7546, 1538] } });
  await until(() => [...document.querySelectorAll('#alRows .al-row')].some((tr) =>
    tr.querySelector('.al-name').textContent === 'Hera' && tr.querySelector('.al-diff').textContent.startsWith('49 left')), null, CHECK_MS + 3000);
  assert.match(await page.textContent('#alNear'), /^Normal: Hera is closest, 49 shrines left/);
  assert.equal((await offering('Aether Crystal'))[1].split(' · ')[0], '2 shrines', 'Hera and Ash each want Splendors\' crystal');
});

test('a row opens its character: the tracker\'s own on the tracker, a softcore one on its map', async () => {
  await page.click('#alRows .al-row[data-altrack] .al-name >> text=Ash');
  await until(() => location.hash === '' || location.hash === '#');
  await until(() => !document.querySelector('#trackerView').hidden && document.querySelector('#charCard').textContent.includes('Ash'));
  await page.locator('header.top').screenshot({ path: path.join(shots, 'all-header-1440.png') });
  await page.click('#allLink');
  await until(() => document.querySelectorAll('#alRows .al-row').length === 4);
  const journey = await page.getAttribute('#alRows .al-row:has(.al-name:text("Hera")) [data-journey]', 'data-journey');
  assert.ok(journey);
  assert.equal(await page.$('#alRows .al-row:has(.al-name:text("Sol")) [data-journey]'), null, 'a softcore save has no journey kept');
  await page.click('#alRows .al-row:has(.al-name:text("Sol")) .al-name');
  await until(() => /^#left\/sc/.test(location.hash) && document.querySelector('#lfTitle h1')?.textContent === 'Sol');
  await page.goBack();
  await until(() => location.hash === '#all' && document.querySelectorAll('#alRows .al-row').length === 4);
});

test('at 400 px the rows become cards', async () => {
  await page.setViewportSize({ width: 400, height: 860 });
  await until(() => getComputedStyle(document.querySelector('#alRows .al-row')).display === 'grid');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= 400, `nothing wider than the window (${wide} px)`);
  await shot('400', false);
  await page.evaluate(() => document.querySelector('.al-off').scrollIntoView({ block: 'start' }));
  await shot('400-offerings', false);
  // The way in sits beside the character selector, on the phone too.
  await page.evaluate(() => { location.hash = ''; });
  await until(() => !document.querySelector('#trackerView').hidden && !document.querySelector('#allLink').hidden);
  await page.locator('header.top').screenshot({ path: path.join(shots, 'all-header-400.png') });
  await page.setViewportSize({ width: 1440, height: 900 });
  assert.deepEqual(page.errors, []);
});

test('without the gear data the offerings keep their shrine counts and say once what is needed', async () => {
  await page.click('#allLink');
  await until(() => document.querySelectorAll('#alRows .al-row').length === 4);
  await page.evaluate(() => ck.Game.stop());
  await until(() => document.querySelector('#alNotes').textContent === 'Load the gear data to see how many of each you hold.');
  assert.deepEqual((await offering('Scavenged Plating')).slice(1), ['1 shrine', '2 shrines'], 'Hera restored Cronley\'s Hideout');
  assert.equal(await page.textContent('#alShort'), '');
});
