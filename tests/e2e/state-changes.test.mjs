// The page sends the companion what changed: one changed record posts that
// record alone; two windows writing on the same stamp merge with nothing
// lost; a refused write is kept, said in the status line and stored later.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { request, startCompanion, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, pausedClock } from './browser.mjs';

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
// The state writes a page sends: [path, body].
const writesOf = (page) => {
  const writes = [];
  page.on('request', (r) => r.method() === 'POST' && /\/api\/state(\/change)?$/.test(r.url()) && writes.push([new URL(r.url()).pathname, r.postData()]));
  return writes;
};
const save = async (page) => {
  await page.clock.runFor(400);
  await page.waitForFunction(() => !ck.outbox.dirty && !ck.outbox.inflight);
};
const named = (st, name) => st.chars?.find((c) => c.name === name);

test('one changed character posts that record alone, and the companion holds the page\'s state', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  const writes = writesOf(page);
  await page.evaluate(() => {
    for (const name of ['Ash', 'Birch', 'Cedar']) ck.newChar(name, 'Soldier', 20);
    ck.update((s) => { s.chars[0].notes = 'x'.repeat(20000); });
  });
  await save(page);
  const ids = await page.evaluate(() => ck.get().chars.map((c) => c.id));
  await page.evaluate(() => ck.update((s) => { s.chars[1].level = 21; }));
  await save(page);

  const [route, body] = writes.at(-1);
  assert.equal(route, '/api/state/change');
  const change = JSON.parse(body);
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
