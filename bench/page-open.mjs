// The page's open against the real companion in Chromium, with 300 living
// characters (the real hardcore saves, copied round) and 100 graves (dead
// saves, each kept with its grave) in a Steam Cloud folder:
//   - first start: a new app window (an empty profile, no stored state) from
//     its address until sync is live, every save read; the state changes it
//     posted on the way;
//   - page open with nothing changed: the same window opened again once the
//     state (full journals given to every character) and the saves' copies
//     are stored, until sync is live; the saves it read again.
// Usage: node bench/page-open.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper). The script re-runs itself
//   under tests/isolated.sh.
import fs from 'node:fs';
import path from 'node:path';
import { startCompanion, tempHome, waitFor } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { saveEnv, steamCloudSaves, writeSave } from '../tests/e2e/saves.mjs';
import { fixtures } from '../tests/page/page-modules.mjs';
import { isolate } from './isolated.mjs';
import { fullJournal } from './bench-characters.mjs';

isolate(import.meta.url, process.argv.slice(2));

const LIVING = 300;
const GRAVES = 100;
const OPENS = 3;
const GOAL_OPEN_MS = 1000;
const GOAL_FIRST_MS = 3000;

const dir = path.join(fixtures, 'saves');
const hardcore = ['_TestAoMFemaleHC', '_TestFGFemaleHC', '_TestMain', '_TestMain121', '_TestVanillaFemaleHC']
  .map((d) => fs.readFileSync(path.join(dir, d, 'player.gdc')));

const home = tempHome('ck-bench-');
const cloud = steamCloudSaves(home);
const t0 = Date.UTC(2026, 0, 1);
for (let i = 0; i < LIVING; i++) writeSave(cloud, `_Hero${i}`, hardcore[i % hardcore.length], { mtime: t0 + i * 1000 });
for (let i = 0; i < GRAVES; i++) {
  writeSave(cloud, `_Fallen${i}`, { name: `Fallen${i}`, level: 40 + (i % 60), masteries: ['01', '03'], deaths: 1,
    killedBy: 'tagEnemyZombieA01', shrines: { normal: [1515, 7546, 1517] } }, { mtime: t0 - (i + 1) * 1000 });
}
const files = LIVING + GRAVES;

const row = (what, value, goal) => console.log(`${what.padEnd(52)} ${value.padEnd(34)} goal ${goal}`);
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const secs = (ms) => `${(ms / 1000).toFixed(2)} s`;

// Opens (or reloads) the page and gives the milliseconds until sync is live.
async function untilLive(page, open) {
  const start = Date.now();
  await open();
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 600000 });
  return Date.now() - start;
}

const companion = await startCompanion({ home, env: saveEnv(home) });
const browser = await launch();
try {
  const page = await newPage(browser);
  page.setDefaultTimeout(600000);
  const reads = [];
  const posts = [];
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.pathname === '/api/read' && u.searchParams.get('root') === 'saves') reads.push(u.searchParams.get('p'));
    if (r.method() === 'POST' && /^\/api\/state(\/change)?$/.test(u.pathname)) posts.push(r.postData()?.length || 0);
  });

  const first = await untilLive(page, () => page.goto(APP_URL));
  const firstReads = reads.length;
  const firstPosts = posts.length;
  row(`first start, ${LIVING} saves + ${GRAVES} graves: sync live`, `${secs(first)} (${firstReads} saves read, ${firstPosts} state posts)`, `<= ${secs(GOAL_FIRST_MS)}`);

  // Everything stored: the graves' saves, the state with full journals, and
  // (for a page that keeps them) every save's copy in this browser.
  await page.waitForFunction((n) => ck.get().chars.filter((c) => c.keptSave).length === n, GRAVES);
  const journal = fullJournal();
  await page.evaluate(async (j) => {
    ck.update((s) => { for (const c of s.chars) if (c.status !== 'fallen') c.journal = j; });
    await ck.flush(false);
  }, journal);
  await waitFor(async () => (await page.evaluate(async () => (await ck.kv.keys('save:', 'save:\uffff')).length)) === files, { timeout: 120000 });

  const opens = [];
  let again = 0;
  for (let i = 0; i < OPENS; i++) {
    reads.length = 0;
    opens.push(await untilLive(page, () => page.reload()));
    again = Math.max(again, reads.length);
    await page.evaluate(() => ck.flush(false));
  }
  row('page open, nothing changed: sync live', `${secs(median(opens))} (median of ${OPENS}; ${again} saves read)`, `<= ${secs(GOAL_OPEN_MS)}`);
} finally {
  await browser.close();
  await companion.stop();
  fs.rmSync(home, { recursive: true, force: true });
}
