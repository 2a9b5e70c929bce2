// The app panel and the reload button against the real companion, on a
// machine with no saves and no game found.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';

const home = tempHome();
const install = path.join(home, 'Games', 'Grim Dawn');
let companion;
let browser;
let page;

const toastSays = (text) => page.waitForFunction((t) => $('#toast').textContent === t, text);

before(async () => {
  fs.mkdirSync(path.join(install, 'database'), { recursive: true });
  fs.writeFileSync(path.join(install, 'database', 'database.arz'), 'db');
  companion = await startCompanion({ home });
  browser = await launch();
  page = await newPage(browser);
  await page.goto(APP_URL);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('with no saves and no game the panel and both status lines say so', async () => {
  await page.waitForFunction(() => $('#syncDot').className === 'dot warn');
  assert.equal(await page.textContent('#syncStatus'), 'No Grim Dawn saves found on this PC yet. Play a character, then click Sync Grim Dawn.');
  assert.equal(await page.textContent('#gameStatus'), 'Grim Dawn install not found. Set the game folder in Sync options to see gear names.');
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  await page.click('#syncSetup');
  assert.deepEqual(await page.$$eval('#appSaves option', (os) => os.map((o) => o.textContent)), ['Automatic']);
  assert.equal(await page.textContent('#appSavePath'), 'No Grim Dawn save folder found.');
  assert.equal(await page.textContent('#appGamePath'), 'Not found. Paste your Grim Dawn folder below.');
  assert.equal(await page.textContent('#bkNote'), 'The app already saves your progress on this PC every day. Use this to move it to another PC or keep an extra copy.');
  assert.equal(await page.isVisible('#wzStep1'), false);
  assert.equal(await page.isVisible('#wzStep2'), false);
  assert.equal(await page.isVisible('.reassure'), false);
});

test('the game folder is set from a pasted path, refused with the companion\'s reason, and found again', async () => {
  await page.fill('#appGameIn', home);
  await page.click('#appGameSet');
  await toastSays("That folder doesn't look like a Grim Dawn install (no database/database.arz inside).");
  assert.equal(await page.inputValue('#appGameIn'), home, 'a refused path stays in the field');

  await page.fill('#appGameIn', `  ${path.join(install, 'Grim Dawn.exe')}  `);
  await page.click('#appGameSet');
  await page.waitForFunction((p) => $('#appGamePath').textContent === p, install);
  assert.equal(await page.inputValue('#appGameIn'), '');

  await page.click('#appGameAuto');
  await page.waitForFunction(() => $('#appGamePath').textContent.startsWith('Not found.'));
});

test('a save folder the app didn\'t find is pasted, refused with the reason beside the field, then followed and forgotten', async () => {
  const mine = path.join(home, 'my saves');
  fs.mkdirSync(mine, { recursive: true });
  assert.equal(await page.isVisible('#appSaveForget'), false);
  await page.fill('#appSaveIn', mine);
  await page.click('#appSaveSet');
  const reason = 'That folder holds no Grim Dawn characters (no readable player.gdc inside).';
  await page.waitForFunction((t) => $('#appSaveInErr').textContent === t && !$('#appSaveInErr').hidden, reason);
  assert.equal(await page.inputValue('#appSaveIn'), mine, 'a refused path stays in the field');

  fs.mkdirSync(path.join(mine, 'main/_Hero'), { recursive: true });
  fs.writeFileSync(path.join(mine, 'main/_Hero/player.gdc'), 'UUUUGDCX: a save\'s first eight bytes');
  await page.click('#appSaveSet');
  await page.waitForFunction((p) => $('#appSavePath').textContent === p, mine);
  assert.equal(await page.isVisible('#appSaveInErr'), false);
  assert.equal(await page.inputValue('#appSaveIn'), '');
  assert.deepEqual(await page.$$eval('#appSaves option', (os) => os.map((o) => o.textContent)),
    ['Automatic (now: Chosen folder)', 'Chosen folder · 1 file']);
  assert.equal(await page.inputValue('#appSaves'), 'chosen');

  await page.click('#appSaveForget');
  await page.waitForFunction(() => $('#appSavePath').textContent === 'No Grim Dawn save folder found.');
  assert.equal(await page.isVisible('#appSaveForget'), false);
});

test('the open-folder buttons ask the companion and nothing else', async () => {
  const asked = [];
  await page.route('**/api/open?*', (r) => {
    asked.push([r.request().method(), new URL(r.request().url()).search]);
    return r.fulfill({ body: 'ok\n' });
  });
  for (const what of ['saves', 'game', 'data']) await page.click(`#appPanel [data-open="${what}"]`);
  await waitFor(() => asked.length === 3);
  assert.deepEqual(asked, [['POST', '?what=saves'], ['POST', '?what=game'], ['POST', '?what=data']]);
  await page.unroute('**/api/open?*');
});

test('reloading without an update reloads at once, keeping the latest change', async () => {
  await page.keyboard.press('Escape');
  await page.evaluate(() => { S.hallSort = 'level'; save(); });
  const reloaded = page.waitForEvent('load');
  await page.click('#appReload');
  await reloaded;
  assert.equal(await page.evaluate(() => S.hallSort), 'level');
});

test('an update is waited for until the companion answers with a new version', async () => {
  let updates = 0;
  let infos = 0;
  await page.route('**/api/update', (r) => {
    updates++;
    return r.fulfill({ contentType: 'application/json', body: '{"app":"9.9.9"}\n' });
  });
  await page.route('**/api/info', async (r) => {
    const res = await r.fetch();
    const info = await res.json();
    if (++infos >= 3) info.version = '9.9.9';
    return r.fulfill({ response: res, json: info });
  });
  const reloaded = page.waitForEvent('load');
  await page.click('#appReload');
  await page.click('#appReload');
  await toastSays('Updating Cairnkeeper to v9.9.9…');
  assert.equal(await page.getAttribute('#appReload', 'class'), 'btn icon app-only spin');
  await reloaded;
  assert.equal(updates, 1, 'a second press while spinning does nothing');
  assert.ok(infos >= 3);
  assert.deepEqual(page.errors, []);
});
