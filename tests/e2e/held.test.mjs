// Held counts in "Still needed" against the real companion, in the layouts
// of the current game (1.3): a fake install whose item records name the
// offerings, saves whose bags and named stash tabs hold some, and both
// shared stashes and both material storages (the Smuggler's) beside them.
// The 4-second check runs on its real timer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, startCompanion } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { writeSave } from './saves.mjs';
import { CRYSTAL, PLATING, SHARD, SWORD, V, offeringsHome, stack } from './offerings.mjs';

const CHECK_MS = 4000;
const { home, cloud, writeStash, writeStorage } = offeringsHome();
const shots = path.join(root, 'screenshots');

let companion;
let browser;
let page;

// Where a "you hold" count sits, as its title tells.
const heldWhere = (name) => page.$$eval('#shopList > div', (els, n) =>
  els.find((d) => d.children[0]?.textContent === n)?.querySelector('.held')?.title, name);

// The rows of "Still needed": name → what its right side says.
const shop = async () => Object.fromEntries(await page.$$eval('#shopList > div:not(.note)', (els) =>
  els.map((e) => [...e.children].map((c) => c.textContent))));
const shopSays = (name, text, timeout = 10000) => page.waitForFunction(([n, t]) =>
  [...document.querySelectorAll('#shopList > div')].some((d) => d.children[0]?.textContent === n && d.children[1]?.textContent === t),
[name, text], { timeout });

before(async () => {
  // Bags: 30 crystals and a sword; personal stash: 5 more on the second, named tab.
  writeSave(cloud, '_Hera', { name: 'Hera', level: 40, expansionByte: 7, shrines: { normal: [1515] }, patch: {
    3: { version: V, sacks: [{ items: [stack(CRYSTAL, 30), stack(SWORD, 1, 4)] }, {}] },
    4: { version: V, pages: [{ name: 'Mats' }, { name: 'Crystals', items: [stack(CRYSTAL, 5)] }] },
  } });
  // A softcore save full of crystals: never a character, and its stash and storage never count for one.
  writeSave(cloud, '_Sol', { name: 'Sol', hardcore: false, level: 20, patch: {
    3: { version: V, sacks: [{ items: [stack(CRYSTAL, 400)] }] },
  } });
  writeStash('transfer.gsh', [{ name: 'Shared mats', items: [stack(CRYSTAL, 2), stack(SHARD, 9, 1)] }]);
  writeStash('transfer.gst', [{ items: [stack(CRYSTAL, 500), stack(PLATING, 50, 1)] }]);
  writeStorage('reagents.gsh', [{ record: CRYSTAL, count: 120 }, { record: PLATING, count: 0 }]);
  writeStorage('reagents.gst', [{ record: CRYSTAL, count: 1000 }, { record: PLATING, count: 60 }]);
  companion = await startCompanion({ home });
  browser = await launch();
  page = await newPage(browser);
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#gameStatus').textContent.startsWith('Connected'), null, { timeout: 15000 });
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('a hardcore character holds its bags, its stash, the hardcore shared stash and storage only', async () => {
  await shopSays('Aether Crystal', '4 shrines · you hold 157');
  assert.equal(await heldWhere('Aether Crystal'),
    "30 in your bags · 5 in your stash · 2 in the shared stash · 120 in the Smuggler's storage");
  const rows = await shop();
  assert.equal(rows['Scavenged Plating'], '1 shrine · none held', 'the softcore stash and storage hold 110: not counted');
  assert.equal(rows['Chipped Claw'], '1 shrine · none held');
  assert.equal(rows['⚔ Combat cleanses'].endsWith(' left'), true);
  assert.deepEqual(await page.evaluate(() => ck.get().chars.map((c) => c.name)), ['Hera']);
  assert.match(await page.textContent('#syncStatus'), /^Live · watching 2 save files \(1 hardcore\)/);
  // On Elite the shards count: the hardcore stash's 9.
  await page.click('[data-diff="elite"]');
  await shopSays('Aether Shard', '5 shrines · you hold 9');
  assert.equal(await heldWhere('Aether Shard'), '9 in the shared stash');
  await page.click('[data-diff="normal"]');
});

test('a change of the shared stash shows at the next check', async () => {
  writeStash('transfer.gsh', [{ items: [stack(CRYSTAL, 40)] }, { items: [stack(PLATING, 3)] }]);
  await shopSays('Aether Crystal', '4 shrines · you hold 195', CHECK_MS + 2000);
  assert.equal((await shop())['Scavenged Plating'], '1 shrine · you hold 3');
});

test('a change of the Smuggler\'s storage shows at the next check', async () => {
  writeStorage('reagents.gsh', [{ record: CRYSTAL, count: 200 }, { record: PLATING, count: 4 }]);
  await shopSays('Aether Crystal', '4 shrines · you hold 275', CHECK_MS + 2000);
  assert.equal(await heldWhere('Aether Crystal'),
    "30 in your bags · 5 in your stash · 40 in the shared stash · 200 in the Smuggler's storage");
  assert.equal((await shop())['Scavenged Plating'], '1 shrine · you hold 7');
  fs.mkdirSync(shots, { recursive: true });
  await page.setViewportSize({ width: 1440, height: 1600 });
  await page.evaluate(() => document.fonts.ready);
  await page.locator('.shop-card').screenshot({ path: path.join(shots, 'held-still-needed.png') });
  await page.setViewportSize({ width: 1440, height: 920 });
});

test('the stats dialog gives the totals of the bags and stash pages', async () => {
  await page.click('#charCard [data-stats]');
  await page.waitForFunction(() => document.querySelector('#statsModal').classList.contains('open'));
  const rows = await page.$eval('#statsBody', (b) => {
    const box = [...b.querySelectorAll('.box')].find((x) => x.querySelector('h4').textContent === 'Bags & stash');
    return Object.fromEntries([...box.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
  });
  assert.deepEqual(rows, {
    'Items in bags': '2 in 2 bags', 'Items in the stash': '1', 'Stash pages used': '1 of 2',
    Mats: '0 items', Crystals: '1 item',
    'Items in the hardcore shared stash': '2', 'Shared stash pages used': '2 of 2',
    "Materials in the hardcore Smuggler's storage": '204 of 2 kinds',
  });
  assert.equal(await page.textContent('#statsBody .played'), 'Played with: Ashes of Malmouth, Forgotten Gods, Fangs of Asterkarn');
  await page.locator('#statsModal .panel').screenshot({ path: path.join(shots, 'held-stats.png') });
  await page.keyboard.press('Escape');
});

test('an expansion the character was played with but the setting leaves out is said beside it', async () => {
  assert.equal(await page.isHidden('#expNote'), true);
  await page.click('[data-exp="FoA"]');
  await page.waitForFunction(() => !document.querySelector('#expNote').hidden);
  assert.equal(await page.textContent('#expNote'), 'Hera was played with Fangs of Asterkarn, which is not ticked here.');
  await page.locator('.exp-card').screenshot({ path: path.join(shots, 'held-expansions.png') });
  await page.click('[data-exp="FoA"]');
  await page.waitForFunction(() => document.querySelector('#expNote').hidden);
});

test('without the gear data the counts say it is needed', async () => {
  await page.evaluate(() => ck.Game.stop());
  await page.waitForFunction(() => document.querySelector('#shopList .note')?.textContent === 'Load the gear data to see how many of each you hold.');
  assert.equal((await shop())['Aether Crystal'], '4 shrines');
});
