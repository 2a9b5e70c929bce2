// Save sync in web mode: the same page from a plain web host, no companion.
// Saves come once through the folder upload, come back from the browser's
// copies after a reload, and are followed live through a scripted stand-in
// for the folder picker.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempHome, waitFor } from '../companion/harness.mjs';
import { asWindows, launch, newPage, staticHost, toastSays } from './browser.mjs';
import { installFakeFolder, putFile } from './fake-folder.mjs';
import { encodeSave, writeSave } from './saves.mjs';

const CHECK_MS = 4000;
const dir = tempHome('ck-upload-');
const uploads = path.join(dir, 'save');
const empty = path.join(dir, 'nothing');
let host;
let browser;
let page;

const ann = { name: 'Ann', level: 20, masteries: ['06', '08'], shrines: { normal: [1515] } };

const chars = () => page.evaluate(() => ck.get().chars.map((c) => `${c.name} ${c.level} ${c.status} ${c.link}`));
const status = () => page.textContent('#syncStatus');
const statusIs = (re, timeout = 2 * CHECK_MS + 2000) =>
  page.waitForFunction((src) => new RegExp(src).test(document.querySelector('#syncStatus').textContent), re.source, { timeout });

before(async () => {
  writeSave(uploads, '_Ann', ann);
  writeSave(uploads, '_Soft', { name: 'Soft', hardcore: false });
  fs.mkdirSync(empty);
  fs.writeFileSync(path.join(empty, 'notes.txt'), 'no saves here');
  host = await staticHost();
  browser = await launch();
  page = await newPage(browser);
  await asWindows(page);  // the Steam folder under Program Files
  await installFakeFolder(page);
  await page.goto(host.url);
});

after(async () => {
  await browser?.close();
  await host?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the wizard shows the browser steps in web mode', async () => {
  assert.equal(await status(), 'Not synced yet.');
  await page.click('#syncAll');
  assert.equal(await page.isVisible('#wizModal'), true);
  assert.equal(await page.isVisible('#wzStep1'), true);
  assert.equal(await page.isVisible('#appPanel'), false);
  assert.equal(await page.isVisible('.reassure'), true);
  assert.equal(await page.getAttribute('#wzStep1', 'class'), 'step next');
  assert.equal(await page.isVisible('#steamSteps'), false);
});

test('loading a folder once reads its saves', async () => {
  await page.setInputFiles('#syncOnce', empty);
  assert.equal(await status(), 'No character files (.gdc) in that folder.');

  await page.setInputFiles('#syncOnce', uploads);
  await statusIs(/^Read 2 of 2 save files \(.+\)\. They stay here after a refresh; load again after you play to update\.$/);
  assert.equal(await page.getAttribute('#syncDot', 'class'), 'dot');
  assert.deepEqual(await chars(), ['Ann 20 alive main/_Ann']);
  assert.equal(await page.inputValue('#syncOnce'), '', 'the upload is cleared for the next use');
  assert.match(await page.textContent('#wzSaves'), /^✓ Read 2 of 2 save files$/);
  assert.equal(await page.textContent('#syncAll'), 'Sync again');
});

test('after a reload the saved copies are shown again', async () => {
  await page.reload();
  await statusIs(/^Showing 2 saved character files from .+\. Connect or load your saves again to update\.$/);
  assert.deepEqual(await chars(), ['Ann 20 alive main/_Ann']);
  assert.match(await page.textContent('#syncDetails'), /Softcore \(ignored\)/);
  assert.equal(await page.isVisible('#syncStop'), false);
});

test('a picked folder is followed live', async () => {
  await putFile(page, 'main/_Ann/player.gdc', encodeSave({ ...ann, level: 21 }), 1000);
  await page.click('#syncSetup');
  await page.click('#syncConnect');
  await statusIs(/^Live · watching 1 save file \(1 hardcore\) · checked /);
  assert.deepEqual(await page.evaluate(() => window.fakeFolder.picks), [{ id: 'gd-local', mode: 'read', startIn: 'documents' }]);
  assert.deepEqual(await chars(), ['Ann 21 alive main/_Ann']);
  assert.equal(await page.isVisible('#syncStop'), true);
  assert.equal(await page.textContent('#syncAll'), 'Sync now');
  assert.equal(await page.evaluate(() => ck.get().saveSource), 'local');

  await putFile(page, 'main/_Ann/player.gdc', encodeSave({ ...ann, level: 22 }), 2000);
  await waitFor(async () => (await chars())[0] === 'Ann 22 alive main/_Ann', { timeout: 2 * CHECK_MS + 2000 });
});

test('a lost permission stops live sync and offers Reconnect', async () => {
  await page.evaluate(() => { window.fakeFolder.denied = true; });
  await statusIs(/^Permission to read the folder was lost\. Click Reconnect\.$/);
  assert.equal(await page.isVisible('#syncReconnect'), true);
  assert.equal(await page.isVisible('#syncStop'), true);
  assert.equal(await page.evaluate(() => ck.session().syncButtons === 'live'), false);
  await page.evaluate(() => { window.fakeFolder.denied = false; });
});

test('a folder without character files stops live sync', async () => {
  await page.click('#syncConnect');
  await statusIs(/^Live/);
  await page.evaluate(() => window.fakeFolder.clear());
  await page.keyboard.press('Escape');
  await page.click('#syncAll');
  await statusIs(/^No character files in that folder\. Pick the save folder, or choose “Saves in Steam Cloud” in Sync Grim Dawn\.$/);
  assert.equal(await page.evaluate(() => ck.session().syncButtons === 'live'), false);
  assert.deepEqual(await chars(), ['Ann 22 alive main/_Ann'], 'characters stay');
});

test('a Steam folder the browser refuses offers a snapshot instead', async () => {
  await page.evaluate(() => { window.fakeFolder.refuse = 'SecurityError'; });
  await page.click('#syncSetup');
  await page.click('#syncSteam');
  await page.waitForSelector('#steamFallback', { state: 'visible' });
  assert.equal(await page.textContent('#steamPath'), 'C:\\Program Files (x86)\\Steam\\userdata');
  assert.equal(await page.isVisible('#steamSteps'), true);
  assert.match(await status(), /^Couldn't open the folder: Picker refused\.$/);
  assert.equal((await page.evaluate(() => window.fakeFolder.picks.at(-1))).id, 'gd-steam');

  const chooser = page.waitForEvent('filechooser');
  await page.click('#steamOnce');
  await (await chooser).setFiles(uploads);
  await statusIs(/^Read 2 of 2 save files/);
  assert.equal(await page.evaluate(() => ck.get().steamLive), false);
  assert.equal(await page.isVisible('#steamFallback'), false);
});

test('forgetting the copies keeps the characters', async () => {
  await page.click('#syncForget');
  await toastSays(page, 'Forgot 2 saved character files. Your tracker progress is kept.');
  await page.reload();
  await page.waitForFunction(() => ck.get().chars.length === 1);
  assert.equal(await status(), 'Not synced yet.');
  assert.equal(await page.textContent('#syncDetails'), 'Nothing read yet.');
  assert.deepEqual(page.errors, []);
});
