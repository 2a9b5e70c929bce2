// Save sync at rest in the app window: whatever the number of characters, a
// check is one request to the companion, folder tree included, and a new
// character's folder still shows up within the check after it appears. The
// page's timers run on Playwright's clock, so each check is one step of it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, pausedClock } from './browser.mjs';
import { saveEnv, steamCloudSaves, writeSave } from './saves.mjs';

const CHECK_MS = 4000;
const home = tempHome();
const cloud = steamCloudSaves(home);
const asked = [];  // the /api/ requests of the page
let companion, browser, page;

const status = () => page.textContent('#syncStatus');
const names = () => page.evaluate(() => ck.get().chars.map((c) => c.name).sort());
const hero = (i) => `Hero${String(i).padStart(2, '0')}`;
const addHeroes = (from, to) => {
  for (let i = from; i < to; i++) writeSave(cloud, `_${hero(i)}`, { name: hero(i), level: 10 + i });
};

// One step of the clock to the next check, and the wait for that check's end
// (the status line names the time each check ended); the /api/ requests it made.
async function nextCheck() {
  const was = await status();
  asked.length = 0;
  await page.clock.runFor(CHECK_MS);
  await page.waitForFunction((w) => document.querySelector('#syncStatus').textContent !== w, was);
  return [...asked];
}

before(async () => {
  addHeroes(0, 1);
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  page = await newPage(browser);
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.pathname.startsWith('/api/')) asked.push(u.pathname);
  });
  await pausedClock(page, APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live · watching 1 save file'));
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('a check at rest is one request, at one character and at many', async () => {
  await nextCheck();  // the first check's state post, sent 400 ms after it
  assert.deepEqual(await nextCheck(), ['/api/stat']);

  // New character folders appear: the next check lists and reads them.
  addHeroes(1, 25);
  const found = await nextCheck();
  assert.equal(found.filter((p) => p === '/api/ls').length, 0, 'the tree comes with the times');
  assert.equal(found.filter((p) => p === '/api/read').length, 24);
  await page.waitForFunction(() => ck.get().chars.length === 25);
  assert.deepEqual(await names(), Array.from({ length: 25 }, (_, i) => hero(i)));
  assert.match(await status(), /^Live · watching 25 save files \(25 hardcore\)/);

  await nextCheck();  // the state post of what they brought
  // Past the 30 s after which a walk of the tree would list every folder again.
  for (let i = 0; i < 9; i++) assert.deepEqual(await nextCheck(), ['/api/stat'], `check ${i + 1} at rest`);

  // One that goes is let go at the next check too.
  fs.rmSync(`${cloud}/main/_${hero(24)}`, { recursive: true });
  assert.deepEqual(await nextCheck(), ['/api/stat']);
  assert.match(await status(), /^Live · watching 24 save files/);
});
