// Gear data in web mode: the game folder uploaded once from the gear dialog
// is kept in the browser and opens again after a reload without any pick;
// forgetting it keeps the names already shown.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempHome } from '../companion/harness.mjs';
import { launch, newPage, staticHost } from './browser.mjs';
import { GEAR, writeInstall } from './install.mjs';
import { installFakeFolder, putFile } from './fake-folder.mjs';
import { encodeSave } from './saves.mjs';

const dir = tempHome('ck-web-gear-');
// The folder above the install holds mods and saves that must not count.
const install = writeInstall(path.join(dir, 'Grim Dawn'), GEAR);
writeInstall(path.join(install, 'mods', 'm'), { records: { 'records/items/helm.dbr': { itemNameTag: 'tagX' } }, texts: { tagX: 'Modded' } });
let host;
let browser;
let page;

const gameStatus = () => page.textContent('#gameStatus');
const statusIs = (re) => page.waitForFunction((src) => new RegExp(src).test(document.querySelector('#gameStatus').textContent), re.source);

before(async () => {
  host = await staticHost();
  browser = await launch();
  page = await newPage(browser);
  await installFakeFolder(page);
  await page.goto(host.url);
  const save = encodeSave({ name: 'Cy', level: 30, equipment: [{ base: 'records/items/helm.dbr' }], weapons: [[{ base: 'records/items/sword.dbr' }, {}], [{}, {}]] });
  await putFile(page, 'main/_Cy/player.gdc', save, Date.UTC(2026, 0, 2));
  await page.click('#syncAll');
  await page.click('#syncConnect');
  await page.waitForFunction(() => ck.get().chars.length === 1);
  await page.keyboard.press('Escape');
});

after(async () => {
  await browser?.close();
  await host?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('without game data the gear dialog shows file names and loads the game files itself', async () => {
  assert.equal(await gameStatus(), 'Not loaded yet.');
  await page.click('#charCard [data-gear]');
  assert.deepEqual(await page.$$eval('#gearBody .i-name', (els) => els.map((e) => e.textContent)), ['sword', 'helm']);
  assert.match(await page.textContent('#gearFoot'), /Item names and stats come from your game files\.\s*Load game files\s*Pick your Grim Dawn install folder, e\.g\. /);
  const chooser = page.waitForEvent('filechooser');
  await page.click('#gearLoad');
  await (await chooser).setFiles(install);
  await statusIs(/^Ready · saved in this browser .*, no need to pick it again$/);
  await page.waitForFunction(() => document.querySelector('#gearFoot').textContent.startsWith('Names read from your game files'));
  assert.deepEqual(await page.$$eval('#gearBody .i-name', (els) => els.map((e) => e.textContent)), ['Rusted Blade', "Amatok's Winter Cowl"]);
  assert.equal(await page.textContent('#syncSum'), '✓ 1 character · gear ready');
  await page.keyboard.press('Escape');
});

test('the kept files open the game data again after a reload, and forgetting keeps the names', async () => {
  await page.reload();
  await statusIs(/^Ready · saved in this browser [^,]+$/);
  // The card folds itself once the gear is looked up, just after the status says ready.
  await page.waitForFunction(() => document.querySelector('#syncCard').className === 'card sync min');
  await page.click('#syncMin');
  await page.click('#syncSetup');
  assert.equal(await page.textContent('#wzGame'), '✓ Ready');
  assert.equal(await page.textContent('#gamePick'), 'Pick game folder again');
  await page.click('#gameStop');
  await statusIs(/^Not loaded\. Gear already looked up stays on each grave\.$/);  // once the kept files are gone
  assert.equal(await page.isVisible('#gameStop'), false);
  await page.keyboard.press('Escape');
  await page.click('#charCard [data-gear]');
  assert.match(await page.textContent('#gearBody'), /Amatok's Winter Cowl/);
  await page.keyboard.press('Escape');
  await page.reload();
  await page.waitForFunction(() => ck.session().gameButtons === 'off');  // the start found nothing kept
  assert.equal(await gameStatus(), 'Not loaded yet.');
  assert.deepEqual(page.errors, []);
});

test('"Forget gear data" pressed while the files are being saved wins over the save', async () => {
  // The browser store holds the files back until the player has pressed the button.
  await page.evaluate(() => {
    const put = ck.kv.put;
    const held = new Promise((r) => { window.releaseStore = r; });
    ck.kv.put = async (key, ...rest) => {
      if (key !== 'gamefiles') return put(key, ...rest);
      await held;
      await put(key, ...rest);
      window.filesPut = true;
    };
  });
  if (await page.evaluate(() => document.querySelector('#syncCard').classList.contains('min'))) await page.click('#syncMin');
  await page.click('#syncSetup');
  const chooser = page.waitForEvent('filechooser');
  await page.click('#gamePick');
  await (await chooser).setFiles(install);
  await statusIs(/^Saving gear data in this browser…$/);
  await page.click('#gameStop');
  await statusIs(/^Not loaded\. Gear already looked up stays on each grave\.$/);
  await page.evaluate(() => window.releaseStore());
  // Put once released, then taken away again.
  await page.waitForFunction(async () => window.filesPut && (await ck.kv.get('gamefiles', 0)) === undefined);
  assert.equal(await gameStatus(), 'Not loaded. Gear already looked up stays on each grave.');
  assert.equal(await page.isVisible('#gameStop'), false);
  await page.reload();
  await page.waitForFunction(() => ck.session().gameButtons === 'off');  // the start found nothing kept
  assert.equal(await gameStatus(), 'Not loaded yet.');
  assert.deepEqual(page.errors, []);
});
