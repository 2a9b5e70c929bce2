// The companion stopping while the page is open: the page says so and how to
// start it, stays in companion mode, and carries on by itself, with the change
// made meanwhile, once a companion answers again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { request, root, startCompanion, waitFor } from '../companion/harness.mjs';
import { APP_URL, newPage, toastSays, withCompanion } from './browser.mjs';
import { localSaves, saveEnv, writeSave } from './saves.mjs';
import { GEAR, writeInstall } from './install.mjs';

let page;
const env = withCompanion((home) => {
  writeSave(localSaves(home), '_Ann', { name: 'Ann', level: 12 });
  writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), GEAR);
}, async ({ browser }) => {
  page = await newPage(browser);
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
  await page.waitForFunction(() => document.querySelector('#gameStatus').textContent.startsWith('Connected'));
});
const { home } = env;

const AWAY = "Cairnkeeper isn't running. Start it again from your applications menu: this page picks up by itself once it answers.";
const statusIs = (which, text) => page.waitForFunction(([w, t]) => document.querySelector(`#${w}Status`).textContent === t, [which, text], { timeout: 15000 });
const shown = (ids) => Promise.all(ids.map((id) => page.isVisible(id)));
const CHAR_BUTTONS = ['#newChar', '#editChar', '#backupBtn'];

test('a stopped companion is said, with how to start it; the page stays in companion mode', async () => {
  assert.deepEqual(await shown(CHAR_BUTTONS), [false, false, false]);
  await env.companion.stop();
  await statusIs('sync', AWAY);
  assert.equal(await page.getAttribute('#syncDot', 'class'), 'dot warn');
  assert.equal(await page.textContent('#gameStatus'), "Cairnkeeper isn't running: gear names wait until it's back.");
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  assert.deepEqual(await shown(CHAR_BUTTONS), [false, false, false], 'no web-mode buttons');
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains('app')));
  if (await page.evaluate(() => document.querySelector('#syncCard').classList.contains('min'))) await page.click('#syncMin');
  fs.mkdirSync(path.join(root, 'screenshots'), { recursive: true });
  await page.screenshot({ path: path.join(root, 'screenshots', 'companion-away.png') });
  // Asking again and finding nothing leaves the message as it is.
  await page.waitForEvent('requestfailed', (r) => new URL(r.url()).pathname === '/api/info');
  assert.equal(await page.textContent('#syncStatus'), AWAY);
  // The summary beside it says the companion is away, not what was synced before.
  assert.equal(await page.textContent('#syncSum'), "Cairnkeeper isn't running: nothing syncs until it's back");
  await page.click('#syncAll');  // trying meanwhile says why it can't, and changes nothing
  await toastSays(page, "Can't sync while Cairnkeeper isn't running. Start it again: this page picks up by itself.");
  assert.equal(await page.textContent('#syncStatus'), AWAY);
  assert.equal(await page.textContent('#gameStatus'), "Cairnkeeper isn't running: gear names wait until it's back.");
});

test('the page picks up by itself when the companion answers again, and sends what changed meanwhile', async () => {
  await page.evaluate(() => ck.update((s) => { s.hallSort = 'level'; }));
  writeSave(localSaves(home), '_Ann', { name: 'Ann', level: 13 });
  env.companion = await startCompanion({ home, env: saveEnv(home) });
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 15000 });
  await page.waitForFunction(() => ck.get().chars[0].level === 13);
  await page.waitForFunction(() => document.querySelector('#gameStatus').textContent.startsWith('Connected'));
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot live');
  assert.equal(await page.textContent('#syncSum'), '✓ 1 character · gear ready');
  await waitFor(async () => JSON.parse((await request('/api/state')).body).hallSort === 'level');
  assert.deepEqual(await shown(CHAR_BUTTONS), [false, false, false]);
  assert.deepEqual(page.errors, []);
});
