// The Hall against the real companion: a real save's death keeps its bytes
// with the grave, the kept save downloads and is laid to rest with it; the
// nemesis board names the killer from the game text; a grave shared as an image.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { withDeaths } from '../encoders/real-death.mjs';
import { APP_URL, launch, newPage, toastSays } from './browser.mjs';
import { fixture, loadModules } from '../page/page-modules.mjs';
import { steamCloudSaves, writeSave } from './saves.mjs';
import { GEAR, writeInstall } from './install.mjs';

const home = tempHome();
const cloud = steamCloudSaves(home);
const shots = path.join(root, 'screenshots');
const readers = await loadModules([]);
// The real save, dead: its last attacker on Normal is tagHeroGhostH05.
const dead = withDeaths(fs.readFileSync(fixture('saves', '_TestMain', 'player.gdc')));
writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), { ...GEAR, texts: { ...GEAR.texts, tagHeroGhostH05: 'Ghost of Old Arkovia' } });
let companion;
let browser;
let page;
let graves;

const grave = (name) => page.locator('.grave', { has: page.locator('.g-name', { hasText: new RegExp(`^${name}$`) }) });
const keptFiles = () => (fs.existsSync(graves) ? fs.readdirSync(graves) : []);

before(async () => {
  writeSave(cloud, '_TestMain', dead);
  companion = await startCompanion({ home });
  graves = path.join(companion.dataDir, 'graves');
  browser = await launch();
  page = await newPage(browser);
  await page.goto(APP_URL + '#fallen');
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('a death synced from a real save keeps its bytes; the download is them, byte for byte', async () => {
  await page.waitForFunction(() => ck.get().chars.some((c) => c.status === 'fallen' && c.keptSave));
  const id = await page.evaluate(() => ck.get().chars.find((c) => c.name === 'TestMain').id);
  assert.deepEqual(keptFiles(), [`${id}.gdc`]);
  assert.ok(fs.readFileSync(path.join(graves, `${id}.gdc`)).equals(dead));

  const download = page.waitForEvent('download');
  await grave('TestMain').locator('[data-lastsave]').click();
  const file = await download;
  assert.match(file.suggestedFilename(), /^TestMain \d{4}-\d\d-\d\d\.gdc$/);
  const bytes = fs.readFileSync(await file.path());
  assert.ok(bytes.equals(dead), 'the downloaded file is the last save read');
  const save = readers.GDSave.parse(new Uint8Array(bytes));
  assert.deepEqual([save.name, save.hardcore, save.stats.deaths], ['TestMain', true, 1]);
});

test('the build dialog offers the kept copy', async () => {
  await grave('TestMain').locator('[data-build]').click();
  assert.match(await page.textContent('#buildKept'), /works after the game's own file is gone/);
  assert.equal(await page.isVisible('#buildKept [data-lastsave]'), true);
  await page.keyboard.press('Escape');
});

test('the nemesis board names the killer from the game text; a victim opens its grave', async () => {
  await page.waitForFunction(() => document.querySelector('#nemesis').textContent.includes('Ghost of Old Arkovia'));
  const rows = await page.$$eval('#nemesis .nem-row', (els) => els.map((e) => e.innerText.replace(/\s+/g, ' ').trim()));
  assert.equal(rows.length, 1);
  assert.match(rows[0], /^1 Ghost of Old Arkovia took 1 character TestMain · Level 28 · Ritualist · Normal · Fell \w{3} \d+, \d{4}$/);
  await page.click('#nemesis [data-victim]');
  await page.waitForFunction(() => document.activeElement?.classList.contains('grave'));
});

test('an oversized upload is refused with 413 and stores nothing', async () => {
  const before = keptFiles();
  const status = await page.evaluate(async () => {
    const r = await fetch('/api/grave-save?id=big', { method: 'PUT', body: new Uint8Array(4 * 1024 * 1024 + 1), headers: { 'X-CK': '1', 'Content-Type': 'application/octet-stream' } });
    return [r.status, await r.text()];
  });
  assert.deepEqual(status, [413, 'request body too large\n']);
  assert.deepEqual(keptFiles(), before);
});

test('a grave shared as an image: a PNG 1000 px wide that decodes', async () => {
  await grave('TestMain').locator('[data-share]').click();
  await page.waitForSelector('#shareImg[src^="blob:"]');
  const size = await page.$eval('#shareImg', (img) => img.decode().then(() => [img.naturalWidth, img.naturalHeight]));
  assert.deepEqual(size, [1000, 1500]);
  await page.screenshot({ path: path.join(shots, 'hall-share-dialog.png') });
  const download = page.waitForEvent('download');
  await page.click('#shareSave');
  const file = await download;
  assert.match(file.suggestedFilename(), /^TestMain \d{4}-\d\d-\d\d\.png$/);
  const png = fs.readFileSync(await file.path());
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1000, 1500]);
  fs.writeFileSync(path.join(shots, 'hall-share-image.png'), png);

  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#shareCopy');
  await toastSays(page, 'Image copied');
  await page.keyboard.press('Escape');
});

test('laying the grave to rest removes its kept save', async () => {
  await page.screenshot({ path: path.join(shots, 'hall-nemesis-app.png'), fullPage: true });
  await grave('TestMain').locator('.g-rest').click();
  await page.click('#delConfirm');
  await toastSays(page, 'TestMain has been laid to rest');
  await waitFor(() => keptFiles().length === 0);
  assert.equal(await page.isVisible('#nemesis'), false, 'no graves, no board');
  assert.deepEqual(page.errors, []);
});
