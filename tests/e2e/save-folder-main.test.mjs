// One character however its save is reached: the save folder chosen as the
// game's "main" folder (which holds the character folders) after the same
// saves were synced through the folder found above it, and the twins that an
// older page stored that way, merged once.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { APP_URL, checkEnded, launch, newPage, toastSays } from './browser.mjs';
import { localSaves, saveEnv, writeSave } from './saves.mjs';

const home = tempHome();
const saves = localSaves(home);
const CHECK_MS = 4000;
let companion;
let browser;
let page;

const ann = { name: 'Ann', level: 20, masteries: ['01'] };
// By name: sync creates the characters in the order of their saves' times.
const chars = () => page.evaluate(() => ck.get().chars.map((c) => [c.name, c.link, c.status]).sort((a, b) => a[0].localeCompare(b[0])));
const until = (fn) => waitFor(async () => fn(await chars()), { timeout: 3 * CHECK_MS, every: 100 });
const live = () => page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 10000 });

before(async () => {
  writeSave(saves, '_Ann', ann);
  writeSave(saves, '_Bo', { name: 'Bo', level: 8 });
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  page = await newPage(browser);
  await page.goto(APP_URL);
  await live();
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the save folder chosen as …/save/main follows the same characters, and a death makes one grave', async () => {
  await until((cs) => cs.length === 2);
  await page.click('#syncSetup');
  await page.fill('#appSaveIn', path.join(saves, 'main'));
  await page.click('#appSaveSet');
  await page.waitForFunction(() => document.querySelector('#appSaves').value === 'chosen');
  assert.equal(await page.textContent('#appSavePath'), saves.replace(home, '~'), 'the folder above "main", home shortened');
  assert.deepEqual(await page.$$eval('#appSaves option', (os) => os.map((o) => o.textContent)),
    ['Automatic (now: Chosen folder)', 'Chosen folder · 2 files'], 'the folder found there is the chosen one, listed once');
  await page.keyboard.press('Escape');

  writeSave(saves, '_Ann', { ...ann, level: 21 });
  await until((cs) => cs.length === 2 && JSON.stringify(cs).includes('Ann'));
  await page.waitForFunction(() => ck.get().chars.find((c) => c.name === 'Ann').level === 21, null, { timeout: 3 * CHECK_MS });
  writeSave(saves, '_Ann', { ...ann, level: 21, deaths: 1 });
  await until((cs) => cs.some((c) => c[2] === 'fallen'));
  await checkEnded(page);
  assert.deepEqual(await chars(), [['Ann', 'main/_Ann', 'fallen'], ['Bo', 'main/_Bo', 'alive']]);
  await page.click('#hallLink');
  await page.waitForSelector('.grave');  // the Hall is drawn as the hash changes, after the click
  assert.equal(await page.locator('.grave').count(), 1);
  await page.click('#backLink');
});

test('twins stored by an older page are merged at the next start, and the player is told once', async () => {
  // What an older page stored after reading the same saves through "main": a
  // second Bo, and a second grave of Ann's one death.
  await page.evaluate(() => {
    ck.update((s) => {
      for (const name of ['Ann', 'Bo']) {
        const c = s.chars.find((x) => x.name === name);
        const twin = { ...JSON.parse(JSON.stringify(c)), id: 'twin' + name, link: c.link.replace('main/', '') };
        delete twin.keptSave;  // each grave kept a save under its own id
        s.chars.push(twin);
      }
      s.chars.find((x) => x.id === 'twinAnn').cause = 'Too brave';
    });
    return ck.flush(false);
  });
  await page.reload();
  await toastSays(page, 'Listed once now: Ann, Bo (read twice, through two save folders)');
  assert.deepEqual(await chars(), [['Ann', 'main/_Ann', 'fallen'], ['Bo', 'main/_Bo', 'alive']]);
  assert.equal(await page.evaluate(() => ck.get().chars.find((c) => c.name === 'Ann').cause), 'Too brave', 'what was written on the twin stays');
  await page.click('#hallLink');
  await page.waitForSelector('.grave');  // the Hall is drawn as the hash changes, after the click
  assert.equal(await page.locator('.grave').count(), 1);
  await page.click('#backLink');

  await page.reload();  // the merge, and its toast, come before the page has started
  await live();
  assert.equal(await page.textContent('#toast'), '', 'told once');
  assert.equal((await chars()).length, 2);
  assert.deepEqual(page.errors, []);
});
