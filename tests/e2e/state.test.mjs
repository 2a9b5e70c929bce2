// The tracker state in companion mode: saved to this browser's store once the
// task that changed it has run and to the companion 400 ms after the last
// change; loaded back from the newer of
// the two copies, the companion's on a tie; the Backup dialog. What a change
// sends: one changed record posts that record alone; two windows writing on
// the same stamp merge with nothing lost; a refused write is kept, said in
// the status line and stored later.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { request, startCompanion, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, pausedClock, toastSays } from './browser.mjs';

let browser;
let companion;
before(async () => {
  browser = await launch();
  companion = await startCompanion();
});
after(async () => {
  await browser?.close();
  await companion?.stop();
});

const stored = async () => {
  const r = await request('/api/state');
  return r.status === 200 ? JSON.parse(r.body) : {};
};
const postsTo = (page) => {
  const posts = [];
  page.on('request', (r) => r.method() === 'POST' && /\/api\/state(\/change)?$/.test(r.url()) && posts.push(r.postData()));
  return posts;
};

async function createChar(page, name, cls = '') {
  await page.click('#newChar');
  await page.fill('#fName', name);
  await page.fill('#fClass', cls);
  await page.fill('#fLevel', '12');
  await page.click('#charForm button[type=submit]');
}

test('a new character reaches the companion 400 ms after the change and comes back after a reload', async () => {
  const page = await newPage(browser);
  const posts = postsTo(page);
  await pausedClock(page, APP_URL);
  assert.equal(await page.textContent('#charSel'), 'No characters yet');
  assert.equal((await request('/api/state')).status, 204, 'a first start writes nothing');

  await createChar(page, 'Oda', 'Warlord');
  const local = await page.evaluate(() => ck.stored());
  assert.equal(local.chars[0].name, 'Oda');
  await page.clock.runFor(399);
  assert.equal(posts.length, 0);
  await page.clock.runFor(1);
  await waitFor(async () => (await stored()).chars?.length === 1);
  assert.equal(posts.length, 1);
  assert.deepEqual(await stored(), local);

  // The companion's copy wins at start, even over an emptied browser store.
  await page.evaluate(() => new Promise((resolve) => { indexedDB.deleteDatabase('ck-state').onsuccess = resolve; }));
  await page.reload();
  assert.equal(await page.locator('#charSel option:checked').textContent(), 'Oda');
  assert.equal(await page.textContent('#charCard h2'), 'Oda');
  assert.match(await page.textContent('#charCard .char-line'), /^Level 12 · Warlord$/);
});

test('a burst of changes writes this browser\'s store once and posts once', async () => {
  const page = await newPage(browser);
  const posts = postsTo(page);
  await pausedClock(page, APP_URL);
  const writes = await page.evaluate(async () => {
    let n = 0;
    const open = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (store, mode, ...a) { n += mode === 'readwrite'; return open.call(this, store, mode, ...a); };
    for (let i = 0; i < 10; i++) {
      ck.update((s) => {
        s.hideDone = i % 2 === 1;
      });
    }
    const stored = await ck.stored();
    return [n, stored.hideDone];
  });
  assert.deepEqual(writes, [1, true]);
  await page.clock.runFor(400);
  await waitFor(() => posts.length === 1);
  await page.clock.runFor(2000);
  assert.equal(posts.length, 1);
});

test('a page going away sends its change with keep-alive under 60000 characters', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  const keepalive = await page.evaluate(() => {
    const seen = [];
    const real = window.fetch;
    window.fetch = (url, opts) => { seen.push([opts.body.length < 60000, opts.keepalive]); return real(url, opts); };
    ck.newChar('Small', '', 1);
    dispatchEvent(new Event('pagehide'));
    return ck.flush(false).then(() => {
      ck.update((s) => {
        s.chars[0].cls = 'x'.repeat(70000);
      });
      dispatchEvent(new Event('pagehide'));
      return seen;
    });
  });
  assert.deepEqual(keepalive, [[true, true], [false, false]]);
});

test('a post that never reaches the companion goes out with the next flush', async () => {
  const page = await newPage(browser);
  const posts = postsTo(page);
  await pausedClock(page, APP_URL);
  await page.route('**/api/state/change', (r) => r.abort());
  await page.evaluate(() => ck.newChar('Retry', '', 3));
  await page.clock.runFor(400);
  await waitFor(() => posts.length === 1);
  await page.waitForFunction(() => ck.outbox.dirty && !ck.outbox.inflight);
  await page.unroute('**/api/state/change');
  await page.evaluate(() => ck.flush(false));
  await waitFor(async () => (await stored()).chars?.some((c) => c.name === 'Retry'));
  assert.equal(posts.length, 2);
  assert.equal(posts[0], posts[1]);
});

test('a change whose post was lost as the page went away wins over the companion\'s older copy, and goes to it', async () => {
  const page = await newPage(browser);
  await page.goto(APP_URL);
  await page.evaluate(() => ck.newChar('Late', '', 5));
  const late = async () => (await stored()).chars?.find((c) => c.name === 'Late');
  await waitFor(() => late());
  await page.evaluate(() => {
    ck.update(() => {
      ck.cur().level = 6;
    });
    ck.outbox.dirty = false;  // the post never arrives
  });
  await page.reload();
  assert.equal(await page.evaluate(() => ck.cur().level), 6);
  await waitFor(async () => (await late()).level === 6);
});

test('backup: the text, copying, a refused restore and a restore of fallen characters', async () => {
  const page = await newPage(browser);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.goto(APP_URL);
  await page.evaluate(() => { ck.newChar('Keeper', 'Shaman', 30); ck.update((s) => { s.exp = { AoM: true, FG: false, FoA: true }; }); });
  await page.click('#backupBtn');
  const text = await page.inputValue('#bkText');
  const chars = await page.evaluate(() => ck.get().chars);
  assert.equal(text, JSON.stringify({ app: 'Cairnkeeper', v: 1, chars, exp: { AoM: true, FG: false, FoA: true } }, null, 1));

  await page.click('#bkCopy');
  await toastSays(page, 'Backup copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
  await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error('denied')); });
  await page.click('#bkCopy');
  await toastSays(page, 'Select all and copy manually');
  assert.equal(await page.evaluate(() => getSelection().toString().length || document.querySelector('#bkText').selectionEnd), text.length);

  for (const bad of ['not json', '{"chars":{}}', 'null', '[]']) {
    await page.fill('#bkText', bad);
    await page.click('#bkRestore');
    assert.equal(await page.textContent('#toast'), "That doesn't look like a valid backup", bad);
    assert.deepEqual(await page.evaluate(() => ck.get().chars), chars);
  }

  const fallen = [
    { id: 'f1', name: 'First <grave>', status: 'fallen', level: 40, done: { normal: {}, elite: {}, ultimate: {} } },
    { id: 'f2', name: 'Second', status: 'fallen', level: 50, done: { normal: {}, elite: {}, ultimate: {} } },
  ];
  await page.evaluate(() => ck.update((s) => { s.removedGraves = ['main/_Old']; s.diff = 'elite'; }));
  await page.fill('#bkText', JSON.stringify({ app: 'other', v: 9, chars: fallen }));
  await page.click('#bkRestore');
  assert.equal(await page.textContent('#toast'), 'Backup restored');
  assert.equal(await page.locator('#backupModal').isVisible(), false);
  const after = await page.evaluate(() => ({ chars: ck.get().chars, active: ck.get().active, exp: ck.get().exp, rg: ck.get().removedGraves, diff: ck.get().diff }));
  assert.deepEqual(after, { chars: fallen, active: 'f1', exp: { AoM: true, FG: false, FoA: true }, rg: ['main/_Old'], diff: 'elite' });
  assert.equal(await page.textContent('#charCard h2'), 'First <grave>');
  assert.equal(await page.textContent('#charCard .badge'), 'Fallen');
  assert.equal(await page.locator('#charSel option:checked').textContent(), '† First <grave>');
});

test('backup as a file: saved under the name of the day with the same text, opened back to restore; a file that is no backup is refused', async () => {
  const page = await newPage(browser);
  await page.goto(APP_URL);
  await page.evaluate(() => ck.newChar('Filed', 'Shaman', 30));
  await page.click('#backupBtn');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#bkSave')]);
  assert.match(download.suggestedFilename(), /^cairnkeeper-backup-\d{4}-\d\d-\d\d\.json$/);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  assert.equal(saved, await page.inputValue('#bkText'));
  const kept = await page.evaluate(() => ck.get().chars);

  await page.setInputFiles('#bkFile', { name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('{"chars":{}}') });
  await toastSays(page, "That doesn't look like a valid backup");
  await page.evaluate(() => ck.update((s) => { s.chars = []; s.active = null; }));
  // A backup made before the program had its name restores alike.
  const old = JSON.stringify({ ...JSON.parse(saved), app: 'qarn' });
  await page.setInputFiles('#bkFile', { name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(old) });
  await toastSays(page, 'Backup restored');
  assert.deepEqual(await page.evaluate(() => ck.get().chars), kept);
  assert.ok((await page.$$eval('#charSel option', (os) => os.map((o) => o.textContent))).includes('Filed'));
  await page.context().close();
});

test('backup: a day the companion kept opens in the box, and Restore takes it back; one that fails to open is said', async () => {
  const backups = path.join(companion.dataDir, 'backups');
  const grave = { id: 'd1', name: 'Kept grave', status: 'fallen', level: 61, done: { normal: {}, elite: {}, ultimate: {} } };
  const days = { '2026-12-30': { chars: [grave], exp: { AoM: true, FG: true, FoA: false } }, '2026-12-31': { chars: [] } };
  for (const [day, st] of Object.entries(days)) {
    fs.mkdirSync(backups, { recursive: true });
    fs.writeFileSync(path.join(backups, `tracker-${day}.json`), JSON.stringify(st));
  }
  const page = await newPage(browser);
  try {
    await page.goto(APP_URL);
    await page.click('#backupBtn');
    await page.waitForSelector('#bkKept:not([hidden])');
    assert.deepEqual(await page.$$eval('#bkDay option', (os) => os.map((o) => o.value)),
      ['tracker-2026-12-31.json', 'tracker-2026-12-30.json']);
    const words = await page.evaluate(() => new Date('2026-12-30T12:00').toLocaleDateString(undefined,
      { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }));

    await page.route('**/api/backup?*', (r) => r.fulfill({ status: 500, body: 'disk on fire' }));
    await page.selectOption('#bkDay', 'tracker-2026-12-30.json');
    await page.click('#bkDayOpen');
    await toastSays(page, `Couldn't open the state of ${words}: disk on fire`);
    await page.unroute('**/api/backup?*');

    await page.click('#bkDayOpen');
    await toastSays(page, `The state of ${words} is in the box below: press Restore to go back to it`);
    assert.equal(await page.inputValue('#bkText'), JSON.stringify(days['2026-12-30']));
    await page.click('#bkRestore');
    await toastSays(page, 'Backup restored');
    assert.deepEqual(await page.evaluate(() => ({ chars: ck.get().chars, exp: ck.get().exp })), days['2026-12-30']);
  } finally {
    await page.context().close();
    for (const day of Object.keys(days)) fs.rmSync(path.join(backups, `tracker-${day}.json`));
  }
});

test('a name made of markup shows literally', async () => {
  const page = await newPage(browser);
  await page.goto(APP_URL);
  const name = `<img src=x onerror=window.hit=1>&amp;"'`;  // within the 40 characters a name may have
  await createChar(page, name, '<b>bold</b>');
  await page.reload();
  assert.equal(await page.locator('#charSel option:checked').textContent(), name);
  assert.equal(await page.textContent('#charCard h2'), name);
  assert.equal(await page.textContent('#charCard .char-line'), 'Level 12 · <b>bold</b>');
  await page.click('#editChar');
  assert.equal(await page.inputValue('#fName'), name);
  assert.equal(await page.evaluate(() => window.hit), undefined);
  assert.equal(await page.locator('#charCard img, #charCard b').count(), 0);
});

const save = async (page) => {
  await page.clock.runFor(400);
  await page.waitForFunction(() => !ck.outbox.dirty && !ck.outbox.inflight);
};
const named = (st, name) => st.chars?.find((c) => c.name === name);

test('one changed character posts that record alone, and the companion holds the page\'s state', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  const writes = postsTo(page);
  await page.evaluate(() => {
    for (const name of ['Ash', 'Birch', 'Cedar']) ck.newChar(name, 'Soldier', 20);
    ck.update((s) => { s.chars[0].notes = 'x'.repeat(20000); });
  });
  await save(page);
  const ids = await page.evaluate(() => ck.get().chars.map((c) => c.id));
  await page.evaluate(() => ck.update((s) => { s.chars[1].level = 21; }));
  await save(page);

  const body = writes.at(-1);
  const change = JSON.parse(body);
  assert.equal(typeof change.base, 'number', 'a change, not the whole state');
  assert.deepEqual(change.put.map((c) => c.id), [ids[1]]);
  assert.equal(change.remove, undefined);
  assert.ok(body.length < 2000, `one changed record posts ${body.length} bytes`);
  assert.deepEqual(await stored(), await page.evaluate(() => ck.get()));
  await page.context().close();
});

test('two windows changing on the same stamp: the later one merges, nothing lost', async () => {
  const first = await newPage(browser);
  await pausedClock(first, APP_URL);
  await first.evaluate(() => ck.newChar('Shared', 'Mage', 10));
  await save(first);
  const second = await newPage(browser);
  await pausedClock(second, APP_URL);
  const conflicts = [];
  second.on('response', (r) => r.status() === 409 && conflicts.push(r.url()));

  await first.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Shared').level = 11; }));
  await second.evaluate(() => ck.newChar('Newcomer', 'Rogue', 1));
  await save(first);
  await save(second);

  assert.equal(conflicts.length, 1);
  const st = await stored();
  assert.equal(named(st, 'Shared').level, 11, 'the first window\'s change stays');
  assert.equal(named(st, 'Newcomer').level, 1, 'the second window\'s change arrives');
  assert.deepEqual(await second.evaluate(() => ck.get()), st, 'the second window holds what the companion holds');
  await first.context().close();
  await second.context().close();
});

test('a write the companion refuses is kept, said in the status line, tried again later and stored', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  await page.route('**/api/state/change', (r) => r.fulfill({ status: 413, contentType: 'text/plain', body: 'request body too large\n' }));
  await page.evaluate(() => ck.newChar('Stubborn', 'Oathkeeper', 40));
  await page.clock.runFor(400);
  await page.waitForFunction(() => ck.outbox.failures === 1 && !ck.outbox.inflight);
  assert.equal(await page.textContent('#syncStatus'), 'Not saved yet: request body too large (413). Trying again in 1 s.');
  await page.clock.runFor(1000);
  await page.waitForFunction(() => ck.outbox.failures === 2 && !ck.outbox.inflight);
  assert.equal(await page.textContent('#syncStatus'), 'Not saved yet: request body too large (413). Trying again in 2 s.');
  assert.equal(named(await stored(), 'Stubborn'), undefined);

  await page.unroute('**/api/state/change');
  await page.clock.runFor(2000);
  await waitFor(async () => named(await stored(), 'Stubborn'));
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent === 'Saved');
  assert.equal(named(await stored(), 'Stubborn').level, 40);
  await page.context().close();
});

test('a companion without the route for changes gets the whole state', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  const writes = postsTo(page);
  await page.route('**/api/state/change', (r) => r.fulfill({ status: 404, contentType: 'text/plain', body: 'not found\n' }));
  await page.evaluate(() => ck.newChar('Elder', 'Arcanist', 9));
  await save(page);
  await page.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Elder').level = 10; }));
  await save(page);
  assert.equal(writes.length, 3, 'the change refused, then the whole state each time');
  assert.deepEqual(JSON.parse(writes.at(-1)), await page.evaluate(() => ck.get()));
  assert.equal(named(await stored(), 'Elder').level, 10);
  await page.context().close();
});
