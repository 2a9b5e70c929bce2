// The page's open against the real companion in Chromium, with 300 living
// characters (the real hardcore saves, copied round) and 100 graves (dead
// saves, each kept with its grave) in the benchmarks' save folder:
//   - first start: a new app window (an empty profile, no stored state) from
//     its address until sync is live, every save read; the state changes it
//     posted on the way; and its cost per save, against a tenth of the saves;
//   - page open with nothing changed: the same window opened again once the
//     state (full journals given to every character) and the saves' copies
//     are stored, until sync is live; the saves it read again.
// Usage: node bench/page-open.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper). The script re-runs itself
//   under tests/isolated.sh.
import fs from 'node:fs';
import { startCompanion, waitFor } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { writeSave } from '../tests/e2e/saves.mjs';
import { isolate } from './isolated.mjs';
import { hardcoreSaves, homeWith } from './bench-companion.mjs';
import { fullJournal } from './bench-characters.mjs';

isolate(import.meta.url, process.argv.slice(2));

const LIVING = 300;
const GRAVES = 100;
const OPENS = 3;
const GOAL_OPEN_MS = 1000;
const GOAL_FIRST_MS = 3000;

const row = (what, value, goal) => console.log(`${what.padEnd(52)} ${value.padEnd(44)} goal ${goal}`);
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const secs = (ms) => `${(ms / 1000).toFixed(2)} s`;

// The benchmarks' HOME with `living` saves and `graves` dead ones, written
// before them.
function homeOf(living, graves) {
  const h = homeWith(living, hardcoreSaves);
  for (let i = 0; i < graves; i++) {
    writeSave(h.saves, `_Fallen${i}`, { name: `Fallen${i}`, level: 40 + (i % 60), masteries: ['01', '03'], deaths: 1,
      killedBy: 'tagEnemyZombieA01', shrines: { normal: [1515, 7546, 1517] } }, { mtime: Date.UTC(2025, 0, 1) + i * 1000 });
  }
  return h.home;
}

// Opens (or reloads) the page and gives the milliseconds until sync is live.
async function untilLive(page, open) {
  const start = Date.now();
  await open();
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 600000 });
  return Date.now() - start;
}

// The first start and, with `opens`, the page opened again that many times.
async function measure(browser, living, graves, opens) {
  const home = homeOf(living, graves);
  const companion = await startCompanion({ home });
  const page = await newPage(browser);
  page.setDefaultTimeout(600000);
  const reads = [];
  const posts = [];
  page.on('request', (r) => {
    const u = new URL(r.url());
    if (u.pathname === '/api/read' && u.searchParams.get('root') === 'saves') reads.push(u.searchParams.get('p'));
    if (r.method() === 'POST' && /^\/api\/state(\/change)?$/.test(u.pathname)) posts.push(r.postData()?.length || 0);
  });
  try {
    const first = { ms: await untilLive(page, () => page.goto(APP_URL)), reads: reads.length, posts: posts.length };
    if (!opens) return { first };
    // Everything stored: the graves' saves, the state with full journals, and
    // what a page that keeps them keeps of every save in this browser (its
    // copy, or what its read gave).
    await page.waitForFunction((n) => ck.get().chars.filter((c) => c.keptSave).length === n, graves);
    await page.evaluate(async (j) => {
      ck.update((s) => { for (const c of s.chars) if (c.status !== 'fallen') c.journal = j; });
      await ck.flush(false);
    }, fullJournal());
    const kept = () => page.evaluate(async () => Math.max(...await Promise.all(['save:', 'read:'].map(async (k) => (await ck.kv.keys(k, k + '\uffff')).length))));
    await waitFor(async () => (await kept()) === living + graves, { timeout: 120000 });
    const times = [];
    let again = 0;
    for (let i = 0; i < opens; i++) {
      reads.length = 0;
      times.push(await untilLive(page, () => page.reload()));
      again = Math.max(again, reads.length);
      await page.evaluate(() => ck.flush(false));
    }
    return { first, open: { ms: median(times), reads: again } };
  } finally {
    await page.context().close();
    await companion.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
}

const browser = await launch();
try {
  const small = await measure(browser, LIVING / 10, GRAVES / 10, 0);
  const { first, open } = await measure(browser, LIVING, GRAVES, OPENS);
  const each = (m, n) => `${(m.ms / n).toFixed(1)} ms`;
  row(`first start, ${LIVING} saves + ${GRAVES} graves: sync live`, `${secs(first.ms)} (${first.reads} saves read, ${first.posts} state posts)`, `<= ${secs(GOAL_FIRST_MS)}`);
  row('first start, cost per save at 40 and at 400', `${each(small.first, (LIVING + GRAVES) / 10)} and ${each(first, LIVING + GRAVES)}`, 'not rising with the count');
  row('page open, nothing changed: sync live', `${secs(open.ms)} (median of ${OPENS}; ${open.reads} saves read)`, `<= ${secs(GOAL_OPEN_MS)}`);
} finally {
  await browser.close();
}
