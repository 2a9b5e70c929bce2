// Held counts in "Still needed" against the real companion: a fake install
// whose item records name the offerings, saves whose bags and stash hold
// some, and both shared stashes beside them. The 4-second check runs on its
// real timer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { put, root, startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { steamCloudSaves, writeSave } from './saves.mjs';
import { writeInstall } from './install.mjs';
import { encodeStash } from '../encoders/stash-encoder.mjs';

const CHECK_MS = 4000;
const home = tempHome();
const cloud = steamCloudSaves(home);
const shots = path.join(root, 'screenshots');
const CRYSTAL = 'records/items/materia/compa_aethercrystal.dbr';
const PLATING = 'records/items/crafting/materials/craft_scavengedplating.dbr';
const SHARD = 'records/items/crafting/materials/craft_aethershard.dbr';
writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), {
  records: {
    [CRYSTAL]: { Class: 'ItemRelic', description: 'tagCompA05' },
    [PLATING]: { Class: 'OneShot_Scroll', itemNameTag: 'tagPlating' },
    [SHARD]: { Class: 'ItemRelic', description: 'tagShard' },
    'records/items/sword.dbr': { Class: 'WeaponMelee_Sword', itemNameTag: 'tagSword' },
  },
  texts: { tagCompA05: 'Aether Crystal', tagPlating: 'Scavenged Plating', tagShard: 'Aether Shard', tagSword: 'Rusted Blade' },
});

let clock = Date.UTC(2026, 1, 1);
const writeStash = (name, pages) => put(path.join(cloud, name), encodeStash({ pages }), (clock += 60000));
const stack = (base, n, x = 0) => ({ base, stack: n, x });

let companion;
let browser;
let page;

// The rows of "Still needed": name → what its right side says.
const shop = async () => Object.fromEntries(await page.$$eval('#shopList > div:not(.note)', (els) =>
  els.map((e) => [...e.children].map((c) => c.textContent))));
const shopSays = (name, text, timeout = 10000) => page.waitForFunction(([n, t]) =>
  [...document.querySelectorAll('#shopList > div')].some((d) => d.children[0]?.textContent === n && d.children[1]?.textContent === t),
[name, text], { timeout });

before(async () => {
  // Bags: 30 crystals and a sword; personal stash: 5 more on the second page.
  writeSave(cloud, '_Hera', { name: 'Hera', level: 40, shrines: { normal: [1515] }, patch: {
    3: { sacks: [{ items: [stack(CRYSTAL, 30), stack('records/items/sword.dbr', 1, 4)] }, {}] },
    4: { pages: [{}, { items: [stack(CRYSTAL, 5)] }] },
  } });
  // A softcore save full of crystals: never a character, and its stash never counts for one.
  writeSave(cloud, '_Sol', { name: 'Sol', hardcore: false, level: 20, patch: {
    3: { sacks: [{ items: [stack(CRYSTAL, 400)] }] },
  } });
  writeStash('transfer.gsh', [{ items: [stack(CRYSTAL, 2), stack(SHARD, 9, 1)] }]);
  writeStash('transfer.gst', [{ items: [stack(CRYSTAL, 500), stack(PLATING, 50, 1)] }]);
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

test('a hardcore character holds its bags, its stash and the hardcore shared stash only', async () => {
  await shopSays('Aether Crystal', '4 shrines · you hold 37');
  const rows = await shop();
  assert.equal(rows['Scavenged Plating'], '1 shrine · none held', 'the softcore stash holds 50: not counted');
  assert.equal(rows['Chipped Claw'], '1 shrine · none held');
  assert.equal(rows['⚔ Combat cleanses'].endsWith(' left'), true);
  assert.deepEqual(await page.evaluate(() => ck.get().chars.map((c) => c.name)), ['Hera']);
  assert.match(await page.textContent('#syncStatus'), /^Live · watching 2 save files \(1 hardcore\)/);
  // On Elite the shards count: the hardcore stash's 9.
  await page.click('[data-diff="elite"]');
  await shopSays('Aether Shard', '5 shrines · you hold 9');
  await page.click('[data-diff="normal"]');
});

test('a change of the shared stash shows at the next check', async () => {
  writeStash('transfer.gsh', [{ items: [stack(CRYSTAL, 40)] }, { items: [stack(PLATING, 3)] }]);
  await shopSays('Aether Crystal', '4 shrines · you hold 75', CHECK_MS + 2000);
  assert.equal((await shop())['Scavenged Plating'], '1 shrine · you hold 3');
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
    'Items in the hardcore shared stash': '2', 'Shared stash pages used': '2 of 2',
  });
  await page.locator('#statsModal .panel').screenshot({ path: path.join(shots, 'held-stats.png') });
  await page.keyboard.press('Escape');
});

test('without the gear data the counts say it is needed', async () => {
  await page.evaluate(() => ck.Game.stop());
  await page.waitForFunction(() => document.querySelector('#shopList .note')?.textContent === 'Load the gear data to see how many of each you hold.');
  assert.equal((await shop())['Aether Crystal'], '4 shrines');
});
