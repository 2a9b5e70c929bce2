// A new player's first minutes in the app window, against the real companion
// over a Steam Cloud folder and an older Proton prefix: the page says it is
// reading, opens on the character played last at its difficulty, keeps a
// tab per character, tells the truth about backups, fits a narrow screen, and
// follows the companion when it moves to the other save folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { APP_URL, checkEnded, newPage, withCompanion } from './browser.mjs';
import { localSaves, steamCloudSaves, writeSave } from './saves.mjs';

const CHECK_MS = 4000;
const LONG = 'TESTVANILLAFEMALE';
const env = withCompanion((home) => {
  const cloud = steamCloudSaves(home);
  writeSave(localSaves(home), '_Bob', { name: 'Bob', level: 30 }, { mtime: Date.UTC(2025, 0, 1) });
  writeSave(cloud, '_Alpha', { name: 'Alpha', level: 2 });
  writeSave(cloud, '_Soft', { name: 'Soft', hardcore: false, level: 5 });
  // Written last, last played on Ultimate (the byte carries flag bits above the difficulty).
  writeSave(cloud, '_Tess', { name: LONG, level: 28, masteries: ['07'], shrines: { normal: [1515, 7546] }, lastDifficulty: 66 });
});

const text = (page, sel) => page.locator(sel).innerText();
const live = (page) => page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 10000 });
const shown = (page) => page.evaluate(() => [ck.cur() && ck.cur().name, ck.get().diff, document.querySelector('#tabs [aria-selected=true]').dataset.diff]);

test('while the first scan runs the page says so, then opens on the character played last, on its last difficulty', async () => {
  const page = await newPage(env.browser);
  let release;
  const gate = new Promise((r) => { release = r; });
  await page.route('**/api/stat', async (route) => { await gate; await route.continue(); });  // the first scan's request
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncSum').textContent === 'reading your saves…');
  assert.equal(await text(page, '#charCard h2'), 'Looking for characters');
  assert.equal(await text(page, '#charCard .char-line'), 'Reading your save folder…');
  assert.equal(await page.isVisible('#newChar'), true, 'nothing says "create one" without the button');
  release();
  await live(page);
  assert.equal(await text(page, '#syncSum'), '✓ 2 characters');
  assert.deepEqual(await shown(page), [LONG, 'ultimate', 'ultimate']);
  // The one mastery names the class: once, on its chip.
  assert.equal(await text(page, '#charCard .char-line'), 'Level 28');
  assert.match(await text(page, '#charCard .chips'), /^Inquisitor/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the tabs and a long name fit, wide and at 400 px, where the shrine list starts on the first screen', async () => {
  for (const [width, height] of [[400, 800], [1440, 900]]) {
    const page = await newPage(env.browser, { width, height });
    await page.goto(APP_URL);
    await live(page);
    const box = (sel) => page.locator(sel).first().boundingBox();
    const [tabs, main, name, row] = [await box('#tabs'), await box('#trackerView'), await box('#charCard h2'), await box('#list .row')];
    assert.ok(tabs.x + tabs.width <= main.x + main.width, `${width}: tabs end at ${tabs.x + tabs.width}, the column at ${main.x + main.width}`);
    const lineHeight = await page.$eval('#charCard h2', (h) => parseFloat(getComputedStyle(h).lineHeight));
    assert.ok(name.height < 1.5 * lineHeight, `${width}: ${LONG} on one line (${name.height} px)`);
    assert.ok(row.y < height, `${width}: the first shrine at ${row.y} px`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, 'nothing sticks out sideways');
    await page.context().close();
  }
});

test('each character keeps its own tab; the player\'s pick outlives a reload', async () => {
  const page = await newPage(env.browser);
  await page.goto(APP_URL);
  await live(page);
  const pick = async (name) => page.selectOption('#charSel', { label: name });
  for (const [step, expect] of [
    [() => pick('Alpha'), ['Alpha', 'normal', 'normal']],
    [() => page.click('#tabs [data-diff=elite]'), ['Alpha', 'elite', 'elite']],
    [() => pick(LONG), [LONG, 'ultimate', 'ultimate']],
    [() => pick('Alpha'), ['Alpha', 'elite', 'elite']],
    [async () => { await page.evaluate(() => ck.flush()); await page.reload(); await live(page); }, ['Alpha', 'elite', 'elite']],
  ]) {
    await step();
    assert.deepEqual(await shown(page), expect);
  }
  await page.context().close();
});

test('the app says where progress is kept, and Backup moves into Sync options', async () => {
  const page = await newPage(env.browser);
  await page.goto(APP_URL);
  await live(page);
  const foot = await text(page, 'footer');
  assert.match(foot, /Progress is saved on this PC by the app, with a backup each day\./);
  assert.doesNotMatch(foot, /browser only|Download Cairnkeeper/);
  assert.equal(await page.isVisible('#backupBtn'), false);
  if (await page.isHidden('#syncSetup')) await page.click('#syncMin');  // folded by the narrow view before
  await page.click('#syncSetup');
  assert.match(await text(page, '#appPanel'), /saved on this PC, with a backup each day/);
  await page.click('#wzBackup');
  assert.equal(await page.isVisible('#backupModal'), true);
  await page.click('#backupModal [data-close]');  // back to Sync options, not to the tracker
  assert.equal(await page.isVisible('#wizModal'), true);
  await page.context().close();
});

test('when the companion moves to the other save folder, sync follows it and stops reading the old one', async () => {
  const page = await newPage(env.browser);
  const replies = [];
  page.on('response', (r) => r.url().includes('/api/') && replies.push({ url: decodeURIComponent(r.url()), status: r.status(), at: Date.now() }));
  await page.goto(APP_URL);
  await page.waitForFunction(() => /^Live · watching 3 save files \(2 hardcore\) in Steam Cloud saves · checked /.test(document.querySelector('#syncStatus').textContent));

  writeSave(localSaves(env.home), '_Bob', { name: 'Bob', level: 31 }, { mtime: Date.now() });
  // The companion looks at the save folders again at most 10 s later (it keeps
  // what it found), then the page's next check sees the move.
  await page.waitForFunction(() => /^Live · watching 1 save file \(1 hardcore\) in Wine · checked /.test(document.querySelector('#syncStatus').textContent),
    null, { timeout: 10000 + 3 * CHECK_MS });
  const seen = Date.now();
  await page.waitForFunction(() => document.querySelector('#appSaves option[value=""]').textContent === 'Automatic (now: Wine)');
  assert.equal(await page.evaluate(() => ck.get().chars.find((c) => c.name === 'Bob').level), 31);
  await checkEnded(page);

  const old = replies.filter((r) => /_Alpha|_Tess|_Soft/.test(r.url) && r.at > seen);
  assert.deepEqual(old, [], 'no reads of the old folder once the move was seen');
  assert.ok(replies.filter((r) => r.status === 404).length <= 1, 'at most the one reply that told of the move');
  assert.deepEqual(await page.evaluate(() => ck.get().chars.map((c) => c.name).sort()), ['Alpha', 'Bob', LONG], 'characters of the old folder stay');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
