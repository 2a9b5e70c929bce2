// The same index.html from a plain static web host and from a file: web
// mode, the state in the browser only, and stored states that don't parse.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { keptAside, launch, newPage, siteOut, staticHost } from './browser.mjs';

let browser;
let host;
before(async () => {
  browser = await launch();
  host = await staticHost();
});
after(async () => {
  await browser?.close();
  await host?.close();
});

test('a static host runs the page in web mode and keeps a new character across reloads', async () => {
  const page = await newPage(browser);
  const api = [];
  page.on('request', (r) => new URL(r.url()).pathname.startsWith('/api/') && api.push(r.url()));
  await page.goto(host.url);
  assert.equal(await page.evaluate(() => ck.app()), null);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('app')), false);
  assert.equal(await page.locator('#liveBtn').isVisible(), false);
  assert.equal(await page.getAttribute('#favicon', 'href'), 'assets/logo.webp');
  assert.equal(await page.getAttribute('footer a', 'href'), 'https://www.grimtools.com/checklist/shrines/normal');

  await page.click('#newChar');
  await page.fill('#fName', 'Webbed');
  await page.click('#charForm button[type=submit]');
  await page.reload();
  assert.equal(await page.locator('#charSel option:checked').textContent(), 'Webbed');
  const stored = await page.evaluate(() => ck.stored());
  assert.deepEqual(stored.chars.map((c) => [c.name, c.level, c.status, c.bonus]), [['Webbed', 1, 'alive', 0]]);
  assert.match(stored.active, /^[0-9a-z]{1,8}$/);

  await page.goto(host.url + '#live');  // the same page: the live view opens on the hash change
  await page.waitForFunction(() => document.querySelector('#lpArea').textContent === 'Live Play needs the app');
  assert.equal(await page.locator('#liveView').isVisible(), true);
  assert.deepEqual(api, []);
  assert.deepEqual(page.errors, []);
});

test('stored states that are broken or not a record start the page empty and are kept aside before their key goes', async () => {
  const page = await newPage(browser);
  await page.goto(host.url);
  for (const bad of ['{not json', '[1,2]', 'null', '"text"', '{"chars":"x","diff":"elite"}']) {
    await page.evaluate((t) => localStorage.setItem('qarn-tracker-v1', t), bad);
    await page.reload();
    assert.equal(await page.textContent('#charSel'), 'No characters yet', bad);
    assert.equal((await keptAside(page)).at(-1), bad);
    await page.evaluate(() => ck.stored());
    assert.equal(await page.evaluate(() => localStorage.getItem('qarn-tracker-v1')), null, bad);
  }
  assert.deepEqual(page.errors, []);
});

test('a stored state overlays the defaults field by field; example records are dropped at start', async () => {
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.evaluate(() => localStorage.setItem('qarn-tracker-v1', JSON.stringify({
    chars: [{ id: 'ex', name: 'Example', sample: true }, { id: 'k', name: 'Kept', status: 'alive', level: 3 }],
    active: 'k', exp: { AoM: true }, sampleSeeded: true,
  })));
  await page.reload();
  const s = await page.evaluate(() => ck.get());
  assert.deepEqual(s.chars.map((c) => c.id), ['k']);
  assert.deepEqual(s.exp, { AoM: true });
  assert.equal(s.diff, 'normal');
  assert.equal('sampleSeeded' in s, false);
  assert.equal((await page.evaluate(() => ck.stored())).chars.length, 1);
});

test('the page opened as a file works the same', async () => {
  const page = await newPage(browser);
  await page.goto(pathToFileURL(path.join(siteOut, 'index.html')).href);
  assert.equal(await page.title(), 'Cairnkeeper · Grim Dawn character and shrine tracker');
  await page.evaluate(() => ck.newChar('From a file', '', 9));
  assert.equal(await page.textContent('#charCard h2'), 'From a file');
  assert.deepEqual(page.errors, []);
});

test('a browser without live sync and no saves read is not synced, whatever its status line says', async () => {
  const page = await newPage(browser);
  await page.addInitScript(() => { delete window.showDirectoryPicker; });
  await page.goto(host.url);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live sync needs Chrome or Edge.'));
  assert.equal(await page.textContent('#syncSum'), 'not synced');
  assert.equal(await page.evaluate(() => document.body.classList.contains('synced')), false);
  assert.equal(await page.isVisible('#newChar'), true, 'the hand-tracking buttons stay');
  await page.context().close();
});
