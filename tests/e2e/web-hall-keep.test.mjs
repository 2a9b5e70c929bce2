// Web mode keeps a grave's last save in this browser: a real save's death
// loaded once, the kept bytes downloaded after a reload, and laid to rest
// with the grave. A grave made by hand says it has none; a grave shared as an
// image where the clipboard takes none.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { tempHome } from '../companion/harness.mjs';
import { withDeaths } from '../encoders/real-death.mjs';
import { launch, newPage, staticHost, toastSays } from './browser.mjs';
import { fixture } from '../page/page-modules.mjs';
import { writeSave } from './saves.mjs';

const dir = tempHome('ck-keep-');
const uploads = path.join(dir, 'save');
const dead = withDeaths(fs.readFileSync(fixture('saves', '_TestMain', 'player.gdc')));
let host;
let browser;
let page;

const grave = (name) => page.locator('.grave', { has: page.locator('.g-name', { hasText: new RegExp(`^${name}$`) }) });
const keptInBrowser = (id) => page.evaluate((k) => ck.kv.get(k).then((v) => !!v), `grave:${id}`);

before(async () => {
  writeSave(uploads, '_TestMain', dead);
  host = await staticHost();
  browser = await launch();
  page = await newPage(browser);
  await page.goto(host.url + '#fallen');
});

after(async () => {
  await browser?.close();
  await host?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a death loaded once keeps its save in the browser; it downloads the same after a reload', async () => {
  await page.setInputFiles('#syncOnce', uploads);
  await page.waitForFunction(() => ck.get().chars.some((c) => c.status === 'fallen' && c.keptSave));
  const id = await page.evaluate(() => ck.get().chars[0].id);
  assert.equal(await keptInBrowser(id), true);

  await page.reload();
  await page.waitForSelector('.grave');
  const download = page.waitForEvent('download');
  await grave('TestMain').locator('[data-lastsave]').click();
  const file = await download;
  assert.match(file.suggestedFilename(), /^TestMain \d{4}-\d\d-\d\d\.gdc$/);
  assert.ok(fs.readFileSync(await file.path()).equals(dead), 'byte for byte the save read');
});

test('a grave made by hand has no kept save and says so', async () => {
  await page.evaluate(() => {
    ck.update((s) => {
      s.chars.push({ id: 'byhand', name: 'Handmade', level: 9, status: 'fallen', diedAt: Date.now(), done: { normal: {}, elite: {}, ultimate: {} }, bonus: 0 });
    });
  });
  const g = grave('Handmade');
  assert.equal(await g.locator('[data-lastsave]').count(), 0);
  assert.equal(await g.locator('.g-nosave').innerText(), 'No save kept');
});

test("sharing works in web mode; where images can't reach the clipboard the dialog says so", async () => {
  await page.evaluate(() => { delete window.ClipboardItem; });
  await grave('TestMain').locator('[data-share]').click();
  await page.waitForSelector('#shareImg[src^="blob:"]');
  assert.equal(await page.textContent('#shareT'), "Share TestMain's grave");
  assert.equal(await page.textContent('#shareNote'), "This browser can't put images on the clipboard: save the image instead.");
  assert.equal(await page.isVisible('#shareCopy'), false);
  const download = page.waitForEvent('download');
  await page.click('#shareSave');
  const png = fs.readFileSync(await (await download).path());
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1000, 1500]);
  await page.keyboard.press('Escape');
});

test('laying the grave to rest removes its kept save from the browser', async () => {
  const id = await page.evaluate(() => ck.get().chars.find((c) => c.name === 'TestMain').id);
  await grave('TestMain').locator('.g-rest').click();
  await page.click('#delConfirm');
  await toastSays(page, 'TestMain has been laid to rest');
  await page.waitForFunction((k) => ck.kv.get(k).then((v) => !v), `grave:${id}`);
  assert.deepEqual(page.errors, []);
});
