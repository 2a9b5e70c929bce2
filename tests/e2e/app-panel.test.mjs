// The app panel and the reload button against the real companion, on a
// machine with no saves and no game found.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, toastSays } from './browser.mjs';

const home = tempHome();
const install = path.join(home, 'Games', 'Grim Dawn');
let companion;
let browser;
let page;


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
  await page.waitForFunction(() => document.querySelector('#syncDot').className === 'dot warn');
  assert.equal(await page.textContent('#syncStatus'),
    'No Grim Dawn saves found on this PC yet. Play a character, then click Sync Grim Dawn. Sync options lists where it looked.');
  assert.equal(await page.textContent('#gameStatus'), 'Grim Dawn install not found. Set the game folder in Sync options to see gear names.');
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  await page.click('#syncSetup');
  assert.deepEqual(await page.$$eval('#appSaves option', (os) => os.map((o) => o.textContent)), ['Automatic']);
  // Where it looked, the home folder as "~".
  const looked = await page.$$eval('#appSavePath li', (ls) => ls.map((l) => l.textContent));
  assert.match(await page.innerText('#appSavePath'), /^No Grim Dawn save folder found\. Looked in:/);
  assert.ok(looked.length && looked.every((p) => p.startsWith('~/')), looked.join('\n'));
  assert.ok(looked.some((p) => p.endsWith('/My Games/Grim Dawn/save')), looked.join('\n'));
  assert.equal(await page.textContent('#appGamePath'), 'Not found. Paste your Grim Dawn folder below.');
  // Inside Sync options the gear line doesn't send the player to Sync options.
  assert.equal(await page.innerText('#appPanel [data-status-of=game]'), 'Grim Dawn install not found. Set the game folder to see gear names.');
  // Nothing to open: the buttons can't be pressed and say why.
  for (const [what, why] of [['saves', 'No save folder found to open'], ['game', 'No game folder found to open'], ['data', '']]) {
    const b = page.locator(`#appPanel [data-open="${what}"]`);
    assert.deepEqual([await b.isDisabled(), await b.getAttribute('title') || ''], [!!why, why], what);
  }
  assert.equal(await page.textContent('#bkNote'), 'The app already saves your progress on this PC every day. Use this to move it to another PC or keep an extra copy.');
  assert.equal(await page.isVisible('#wzStep1'), false);
  assert.equal(await page.isVisible('#wzStep2'), false);
  assert.equal(await page.isVisible('.reassure'), false);
});

test('the game folder is set from a pasted path, refused with the companion\'s reason, and found again', async () => {
  await page.fill('#appGameIn', home);
  await page.click('#appGameSet');
  await toastSays(page, "That folder doesn't look like a Grim Dawn install (no database/database.arz inside).");
  assert.equal(await page.inputValue('#appGameIn'), home, 'a refused path stays in the field');

  await page.fill('#appGameIn', `  ${path.join(install, 'Grim Dawn.exe')}  `);
  await page.click('#appGameSet');
  await page.waitForFunction(() => document.querySelector('#appGamePath').textContent === '~/Games/Grim Dawn');
  assert.equal(await page.inputValue('#appGameIn'), '');
  assert.equal(await page.isDisabled('#appPanel [data-open="game"]'), false);

  await page.click('#appGameAuto');
  await page.waitForFunction(() => document.querySelector('#appGamePath').textContent.startsWith('Not found.'));
});

test('a save folder the app didn\'t find is pasted, refused with the reason beside the field, then followed and forgotten', async () => {
  const mine = path.join(home, 'my saves');
  fs.mkdirSync(mine, { recursive: true });
  assert.equal(await page.isVisible('#appSaveForget'), false);
  await page.fill('#appSaveIn', mine);
  await page.click('#appSaveSet');
  const reason = 'That folder holds no Grim Dawn characters (no readable player.gdc inside).';
  await page.waitForFunction((t) => document.querySelector('#appSaveInErr').textContent === t && !document.querySelector('#appSaveInErr').hidden, reason);
  assert.equal(await page.inputValue('#appSaveIn'), mine, 'a refused path stays in the field');

  fs.mkdirSync(path.join(mine, 'main/_Hero'), { recursive: true });
  fs.writeFileSync(path.join(mine, 'main/_Hero/player.gdc'), 'UUUUGDCX: a save\'s first eight bytes');
  await page.click('#appSaveSet');
  await page.waitForFunction(() => document.querySelector('#appSavePath').textContent === '~/my saves');
  assert.equal(await page.isVisible('#appSaveInErr'), false);
  assert.equal(await page.inputValue('#appSaveIn'), '');
  assert.deepEqual(await page.$$eval('#appSaves option', (os) => os.map((o) => o.textContent)),
    ['Automatic (now: Chosen folder)', 'Chosen folder · 1 file']);
  assert.equal(await page.inputValue('#appSaves'), 'chosen');

  await page.click('#appSaveForget');
  await page.waitForFunction(() => document.querySelector('#appSavePath').textContent.startsWith('No Grim Dawn save folder found.'));
  assert.equal(await page.isVisible('#appSaveForget'), false);
});

test('an open-folder button asks the companion and says how it went', async () => {
  const cases = [
    [200, 'ok', 'Opened in your file manager'],
    [404, 'not found', "Couldn't open the folder: the folder is no longer there"],
    [500, 'no file manager', "Couldn't open the folder: no file manager"],
  ];
  for (const [status, body, said] of cases) {
    const asked = [];
    await page.route('**/api/open?*', (r) => {
      asked.push([r.request().method(), new URL(r.request().url()).search]);
      return r.fulfill({ status, body });
    });
    await page.evaluate(() => { document.querySelector('#toast').textContent = ''; });
    await page.click('#appPanel [data-open="data"]');
    await toastSays(page, said);
    assert.deepEqual(asked, [['POST', '?what=data']]);
    await page.unroute('**/api/open?*');
  }
});

test('reloading without an update reloads at once, keeping the latest change', async () => {
  await page.keyboard.press('Escape');
  await page.evaluate(() => ck.update((s) => { s.hallSort = 'level'; }));
  const reloaded = page.waitForEvent('load');
  await page.click('#appReload');
  await reloaded;
  await page.evaluate(() => ck.started);  // the stored state is read after load
  assert.equal(await page.evaluate(() => ck.get().hallSort), 'level');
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
  await toastSays(page, 'Updating Cairnkeeper to v9.9.9…');
  assert.equal(await page.getAttribute('#appReload', 'class'), 'btn icon app-only spin');
  await reloaded;
  await page.evaluate(() => ck.started);  // the stored state is read after load
  assert.equal(updates, 1, 'a second press while spinning does nothing');
  assert.ok(infos >= 3);
  assert.deepEqual(page.errors, []);
});
