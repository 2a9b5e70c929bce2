// Save sync in the app window against the real companion over a fake Steam
// Cloud folder: one player's story, each step building on the one before.
// The 4-second check runs on its real timer; the tests wait for conditions.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, toastSays } from './browser.mjs';
import { encodeSave, localSaves, saveEnv, steamCloudSaves, writeSave } from './saves.mjs';

const home = tempHome();
const cloud = steamCloudSaves(home);
const CHECK_MS = 4000;
let companion;
let browser;
let page;

const ann = { name: 'Ann', level: 12, masteries: ['01', '03'], shrines: { normal: [1515, 7546] } };

const chars = () => page.evaluate(() => ck.get().chars.map((c) => ({
  name: c.name, level: c.level, status: c.status, link: c.link, normal: Object.keys(c.done.normal).length,
})));
const byName = async (name) => (await chars()).filter((c) => c.name === name);
// Waits for `fn` over the characters, through at most two checks.
const until = (fn, timeout = 2 * CHECK_MS + 2000) => waitFor(async () => fn(await chars()), { timeout, every: 100 });
const toastOfSync = (text) => toastSays(page, text, { timeout: 2 * CHECK_MS + 2000 });  // raised by a check

async function openPage() {
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 10000 });
}

before(async () => {
  writeSave(localSaves(home), '_Bob', { name: 'Bob', level: 30 }, { mtime: Date.UTC(2025, 0, 1) });
  writeSave(cloud, '_Ann', ann);
  writeSave(cloud, '_Soft', { name: 'Soft', hardcore: false, level: 5 });
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  page = await newPage(browser);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the characters of the followed save folder appear at the first check', async () => {
  await openPage();
  assert.deepEqual(await chars(), [{ name: 'Ann', level: 12, status: 'alive', link: 'main/_Ann', normal: 2 }]);
  assert.match(await page.textContent('#syncStatus'), /^Live · watching 2 save files \(1 hardcore\) in Steam Cloud saves · checked /);
  assert.equal(await page.getAttribute('#syncDot', 'class'), 'dot live');
  assert.equal(await page.textContent('#syncSum'), '✓ 1 character');
  assert.equal(await page.textContent('#syncAll'), 'Sync now');
  assert.ok(await page.evaluate(() => document.body.classList.contains('synced')));
  // The player reads what the save means; the reader's figures wait in a fold with a Copy.
  await page.click('.sync-details > summary');
  const shown = await page.innerText('#syncDetails .sync-table');
  assert.match(shown, /Softcore \(ignored\) · level 5/);
  assert.match(shown, /Hardcore · level 12 · Witchblade\nDeaths 0 · devotion points \d+\nShrines restored: Normal 2, Elite 0, Ultimate 0/);
  assert.doesNotMatch(shown, /tag|layout|blocks|\{/);
  assert.equal(await page.isVisible('#bugText'), false);
  const report = await page.textContent('#bugText');
  assert.match(report, /lvl 12 · tagSkillClassName0103\n {2}header v\d+, data v\d+, blocks [\d,]+\n/);
  assert.match(report, / layout [A-D] \{/);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#syncDetails .bug-report > summary');
  await page.click('#bugCopy');
  await toastSays(page, 'Details copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), report);
});

test('a rewritten save updates its character within a check', async () => {
  const t0 = Date.now();
  writeSave(cloud, '_Ann', { ...ann, level: 13, shrines: { normal: [1515, 7546, 1517] } });
  await until(async (cs) => cs[0].level === 13 && cs[0].normal === 3);
  assert.ok(Date.now() - t0 < 2 * CHECK_MS, `followed after ${Date.now() - t0} ms`);
});

test('a check asks once for the times of all saves and reads only the one that changed', async () => {
  const asked = [];
  const note = (req) => {
    const u = new URL(req.url());
    if (u.pathname === '/api/stat') asked.push('stat');
    if (u.pathname === '/api/read') asked.push(u.searchParams.get('p'));
  };
  const checks = () => asked.filter((a) => a === 'stat').length;
  const reads = () => asked.filter((a) => a !== 'stat');
  page.on('request', note);
  try {
    await waitFor(() => checks() >= 2, { timeout: 3 * CHECK_MS, every: 100 });
    assert.deepEqual(reads(), [], 'an unchanged save is not read');

    writeSave(cloud, '_Ann', { ...ann, level: 13, shrines: { normal: [1515, 7546, 1517] } });
    await waitFor(() => reads().length, { timeout: 2 * CHECK_MS + 2000, every: 100 });
    const after = checks();
    await waitFor(() => checks() >= after + 2, { timeout: 3 * CHECK_MS, every: 100 });
    assert.deepEqual(reads(), ['main/_Ann/player.gdc'], 'a changed save is read once');
  } finally {
    page.off('request', note);
  }
});

test('a save being written keeps the last good data, says why, and is read again', async () => {
  const whole = encodeSave({ ...ann, level: 14 });
  writeSave(cloud, '_Ann', whole.subarray(0, whole.length - 300));
  await page.waitForFunction(() => document.querySelector('#syncDetails').textContent.includes("Couldn't read the latest version"), null, { timeout: 2 * CHECK_MS + 2000 });
  assert.match(await page.textContent('#syncDetails'), /Keeping the last good data and retrying\. Error: (block \d+ runs past end of file|unexpected end of file)/);
  assert.equal((await byName('Ann'))[0].level, 13);
  writeSave(cloud, '_Ann', whole);
  await until((cs) => cs[0].level === 14);
  await page.waitForFunction(() => !document.querySelector('#syncDetails').textContent.includes("Couldn't read"));
});

test('a death moves the character into the Hall once, with the toast', async () => {
  writeSave(cloud, '_Ann', { ...ann, level: 14, deaths: 1, killedBy: 'tagEnemyZombieA01' });
  await toastOfSync('† Ann has fallen');
  assert.equal((await byName('Ann'))[0].status, 'fallen');
  await page.waitForFunction(() => document.querySelector('#hallCount').textContent === '(1)');
  assert.equal(await page.textContent('#syncSum'), '✓ 0 characters');
  await page.click('#hallLink');
  await page.waitForSelector('.grave');
  assert.match(await page.textContent('.grave'), /Ann\s*Level 14 · Witchblade/);
  assert.match(await page.textContent('.grave .g-kill'), /Killed by\s*Zombie/);

  // The same dead save, read again and again, changes nothing.
  const grave = await page.evaluate(() => JSON.stringify(ck.get().chars));
  await page.evaluate(() => document.querySelector('#syncAll').click());  // "Sync now", on the folded card: every save read again
  await toastSays(page, 'Synced');
  assert.equal(await page.evaluate(() => JSON.stringify(ck.get().chars)), grave);
});

test('a grave laid to rest stays away, however often the dead save is read', async () => {
  await page.click('.grave .g-rest');
  assert.equal(await page.textContent('#delT'), 'Lay Ann to rest?');
  assert.equal(await page.textContent('#delNote'), "Game sync won't bring them back, even while the save is still in your character list.");
  await page.click('#delConfirm');
  await toastOfSync('Ann has been laid to rest');
  assert.equal(await page.textContent('#graves'), 'No one has fallen. Yet.');
  assert.deepEqual(await page.evaluate(() => ck.get().removedGraves), ['main/_Ann']);
  await page.click('#backLink');
  await page.click('#syncAll');
  await toastOfSync('Synced');
  assert.deepEqual(await chars(), []);
});

test('a new living character in the same folder is followed again', async () => {
  writeSave(cloud, '_Ann', { name: 'Ann', level: 1 });
  await until((cs) => cs.length === 1 && cs[0].status === 'alive' && cs[0].level === 1);
  assert.deepEqual(await page.evaluate(() => ck.get().removedGraves), []);
});

test('the panel switches the save folder and follows the companion\'s choice', async () => {
  await page.click('#syncSetup');
  assert.equal(await page.isVisible('#wzStep1'), false);
  assert.match(await page.textContent('#appSaves option[value=""]'), /^Automatic \(now: Steam Cloud saves\)$/);
  const short = (p) => '~' + p.slice(home.length);
  assert.equal(await page.textContent('#appSavePath'), short(cloud));
  assert.equal(await page.textContent('#appVer'), 'v1.4.3');

  await page.selectOption('#appSaves', 'wine');
  await until((cs) => cs.some((c) => c.name === 'Bob'));
  assert.equal(await page.textContent('#appSavePath'), short(localSaves(home)));
  assert.match(await page.textContent('#appSaves option[value="wine"]'), /^Wine · 1 file$/);
  assert.equal((await byName('Ann'))[0].level, 1, 'characters of the other folder stay');

  await page.selectOption('#appSaves', '');
  await page.waitForFunction((p) => document.querySelector('#appSavePath').textContent === p, short(cloud));
  await page.waitForFunction(() => /^Live · watching 2 save files/.test(document.querySelector('#syncStatus').textContent));
});

test('the autostart box switches the log-in entry and goes back with a message when the companion refuses', async () => {
  assert.equal(await page.textContent('#appAutoText'), 'Start Cairnkeeper when I log in');
  const config = path.join(home, '.config');
  const entry = path.join(config, 'autostart/cairnkeeper.desktop');
  await page.click('#appAuto');
  await toastOfSync('Cairnkeeper will open when you log in');
  assert.ok(fs.existsSync(entry));
  await page.click('#appAuto');
  await toastOfSync("Cairnkeeper won't open when you log in");
  assert.ok(!fs.existsSync(entry));

  fs.rmSync(config, { recursive: true });
  fs.writeFileSync(config, '');  // no folder can be made under a file
  try {
    await page.click('#appAuto');
    await page.waitForFunction(() => document.querySelector('#toast').textContent.startsWith("Couldn't change that: mkdir "));
    assert.equal(await page.isChecked('#appAuto'), false);
  } finally {
    fs.rmSync(config);
  }
  await page.keyboard.press('Escape');
});

test('everything survives a reload and a restart of the companion', async () => {
  const before = await chars();
  await openPage();
  assert.deepEqual(await chars(), before);

  await companion.stop();
  companion = await startCompanion({ home, env: saveEnv(home), args: ['--no-window', '--updated-from=1.4.2'] });
  await openPage();
  assert.deepEqual(await chars(), before);
  await toastOfSync('Cairnkeeper updated to v1.4.3');
  writeSave(cloud, '_Ann', { name: 'Ann', level: 2 });
  await until((cs) => cs.find((c) => c.name === 'Ann').level === 2);
});

test('a save folder that vanishes stops live sync and keeps every character', async () => {
  const before = await chars();
  for (const root of [cloud, localSaves(home)]) fs.rmSync(root, { recursive: true });
  await page.click('#syncAll');
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('No character files in that folder.'));
  assert.equal(await page.getAttribute('#syncDot', 'class'), 'dot warn');
  assert.equal(await page.evaluate(() => ck.session().syncButtons === 'live'), false);
  assert.deepEqual(await chars(), before);

  // The main button starts the companion's sync again, and once there are saves it follows them.
  writeSave(cloud, '_Ann', { name: 'Ann', level: 3 });
  await page.click('#syncAll');
  await until((cs) => cs.find((c) => c.name === 'Ann').level === 3);
  assert.equal(await page.evaluate(() => ck.session().syncButtons === 'live'), true);
  assert.equal(await page.textContent('#toast'), 'Synced', 'the update is told once per page load');
  assert.deepEqual(page.errors, []);
});
