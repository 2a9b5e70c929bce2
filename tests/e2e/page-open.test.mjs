// A page open against the real companion: the first read of a save folder is
// one change of the state, and an open after it reads again only the saves
// written since, while the page shows what the others gave (their reports,
// the softcore save, the grave's kept save) as before; the save copies an
// earlier version kept here go.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startCompanion, tempHome, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { saveEnv, steamCloudSaves, writeSave } from './saves.mjs';

const home = tempHome();
const cloud = steamCloudSaves(home);
let companion;
let browser;
let page;

const hero = (name, more) => ({ name, level: 20, masteries: ['01'], shrines: { normal: [1515] }, ...more });
const SAVES = { _Ann: hero('Ann'), _Bob: hero('Bob', { level: 31 }), _Cid: hero('Cid', { deaths: 1 }), _Soft: hero('Soft', { hardcore: false }) };

// The saves' paths that each open of the page reads, and, from the first
// script on, the number of characters each redraw of the state saw.
const reads = [];
let seen = [];
const live = () => page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
// The page's own answers, read without a redraw of its own.
const shown = () => page.evaluate(() => ({
  chars: ck.get().chars.map((c) => [c.name, c.status, c.level]).sort(),
  softcore: ck.session().softcore.map((c) => c.name),
  reports: [...ck.session().reports.keys()].sort(),
  status: document.querySelector('#syncStatus').textContent.replace(/ · checked .*/, ''),
}));

before(async () => {
  for (const [folder, save] of Object.entries(SAVES)) writeSave(cloud, folder, save);
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  page = await newPage(browser);
  page.on('request', (req) => {
    const u = new URL(req.url());
    if (u.pathname === '/api/read' && u.searchParams.get('root') === 'saves') reads.push(u.searchParams.get('p'));
  });
  await page.exposeFunction('ckSeen', (n) => seen.push(n));
  await page.addInitScript(() => {
    let hook;
    Object.defineProperty(globalThis, 'ck', {
      configurable: true,
      get: () => hook,
      set: (v) => {
        hook = v;
        v.subscribe((s) => globalThis.ckSeen(s.chars.length));
      },
    });
  });
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

// Until the page has stored what the first read gave: the state with the
// companion, the grave's last save, and each save's copy in this browser.
async function settled() {
  await page.waitForFunction(() => ck.get().chars.some((c) => c.keptSave));
  await page.evaluate(() => ck.flush(false));
  await waitFor(() => page.evaluate(async () => (await ck.kv.keys('read:', 'read:\uffff')).length === 4));
}

const everything = {
  chars: [['Ann', 'alive', 20], ['Bob', 'alive', 31], ['Cid', 'fallen', 20]],
  softcore: ['Soft'],
  reports: ['main/_Ann', 'main/_Bob', 'main/_Cid', 'main/_Soft'],
  status: 'Live · watching 4 save files (3 hardcore) in Steam Cloud saves',
};

test('the first read of a save folder reads every save and is one change of the state', async () => {
  await page.goto(APP_URL);
  await live();
  assert.deepEqual(await shown(), everything);
  assert.deepEqual(reads.sort(), Object.keys(SAVES).map((f) => `main/${f}/player.gdc`));
  // No redraw showed part of the read: from none straight to all three.
  assert.deepEqual([...new Set(seen)], [0, 3]);
  await settled();
});

test('an open with nothing changed reads no save and shows all they gave', async () => {
  reads.length = 0;
  seen = [];
  await page.reload();
  await live();
  assert.deepEqual(await shown(), everything);
  assert.deepEqual(reads, []);
  await page.click('.sync-details > summary');
  assert.match(await page.innerText('#syncDetails .sync-table'), /Softcore \(ignored\) · level 20/);
});

test('an open after a save was written reads that save alone', async () => {
  writeSave(cloud, '_Bob', hero('Bob', { level: 32 }));
  reads.length = 0;
  await page.reload();
  await live();
  assert.deepEqual(await shown(), { ...everything, chars: [['Ann', 'alive', 20], ['Bob', 'alive', 32], ['Cid', 'fallen', 20]] });
  assert.deepEqual(reads, ['main/_Bob/player.gdc']);
});

test('save copies an earlier version kept here are let go at start; what the reads gave stays', async () => {
  await page.evaluate(() => ck.kv.put('save:main/_Ann', { folder: 'main/_Ann', mod: 1, buf: new ArrayBuffer(8), at: 1 }));
  await page.reload();
  await live();
  await waitFor(() => page.evaluate(async () => (await ck.kv.keys('save:', 'save:\uffff')).length === 0));
  assert.equal(await page.evaluate(async () => (await ck.kv.keys('read:', 'read:\uffff')).length), 4);
});
