// A page open in companion mode when this browser's copy is the companion's
// state at its stamp: asked with that stamp, the companion answers 304 and
// the page takes its own copy, as the state and as the base of its next
// change. A stamp another window moved, or a copy changed since the
// companion last stored it, downloads the state as before.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { request, startCompanion, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';

let browser;
let companion;
let page;

// The companion's state now: the document, its stamp and its tag.
async function storedNow() {
  const r = await request('/api/state');
  return { st: JSON.parse(r.body), stamp: Number(r.headers['x-stamp']), tag: r.headers.etag };
}
const stored = async () => (await storedNow()).st;

before(async () => {
  browser = await launch();
  companion = await startCompanion();
  page = await newPage(browser);
  await page.goto(APP_URL);
  await page.evaluate(() => {
    ck.newChar('Warm', 'Soldier', 30);
    ck.newChar('Kept', 'Mage', 12);
  });
  await waitFor(async () => (await stored()).chars?.length === 2);
});
after(async () => {
  await browser?.close();
  await companion?.stop();
});

const level = (st, name) => st.chars.find((c) => c.name === name).level;
const held = (p) => p.evaluate(() => ck.get());

// The statuses of the page's downloads of the state from now on, and the
// bodies it posts.
function traffic(p) {
  const gets = [];
  const posts = [];
  p.on('response', (r) => {
    if (new URL(r.url()).pathname !== '/api/state') return;
    if (r.request().method() === 'GET') gets.push(r.status());
  });
  p.on('request', (r) => r.method() === 'POST' && r.url().includes('/api/state') && posts.push(JSON.parse(r.postData())));
  return { gets, posts };
}

// Waits until the page's writes are done and its copy is marked as the
// companion's state stored now; gives that state's stamp and tag.
async function marked(p) {
  const now = await storedNow();
  await p.waitForFunction((tag) => !ck.outbox.dirty && !ck.outbox.inflight && ck.local.marked === tag
    && localStorage.getItem('ck-state-tag') === tag, now.tag);
  return now;
}

async function reopen(p) {
  await p.reload();
  await p.evaluate(() => ck.started);
}

test('a reload with nothing changed gets a 304 and holds the state whole; its next change goes on that stamp', async () => {
  const { stamp } = await marked(page);
  const { gets, posts } = traffic(page);
  await reopen(page);
  assert.deepEqual(gets, [304], 'no state downloaded');
  assert.deepEqual(await held(page), await stored());

  await page.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Warm').level = 31; }));
  await waitFor(async () => level(await stored(), 'Warm') === 31);
  assert.deepEqual(posts.map((b) => [b.base, b.put?.map((c) => c.name)]), [[stamp, ['Warm']]]);
  assert.deepEqual(await held(page), await stored());
});

test('a stamp another window moved downloads the state, with that window\'s change', async () => {
  await marked(page);
  const other = await newPage(browser);
  await other.goto(APP_URL);
  await other.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Kept').level = 13; }));
  await waitFor(async () => level(await stored(), 'Kept') === 13);
  await other.context().close();

  const { gets } = traffic(page);
  await reopen(page);
  assert.deepEqual(gets, [200]);
  assert.equal(level(await held(page), 'Kept'), 13);
  assert.deepEqual(await held(page), await stored());
  // The copy brought up to the companion's is marked again: the next open is warm.
  await marked(page);
  await reopen(page);
  assert.deepEqual(gets, [200, 304]);
});

test('a page closed with a change the companion never got downloads the state at the next open and sends its change', async () => {
  const { tag } = await marked(page);
  await page.evaluate(() => {
    ck.update((s) => { s.chars.find((c) => c.name === 'Warm').level = 40; });
    ck.outbox.dirty = false;  // the post never arrives
  });
  await page.waitForFunction(() => !ck.local.dirty && !ck.local.inflight && ck.local.marked === null);
  assert.equal(await page.evaluate(() => localStorage.getItem('ck-state-tag')), null, 'the hint goes with the marker');
  // A hint left behind (the page gone before it went) costs a download, never the change.
  await page.evaluate((t) => localStorage.setItem('ck-state-tag', t), tag);

  const { gets } = traffic(page);
  await reopen(page);
  assert.deepEqual(gets, [304, 200], 'the 304 finds no marker: the state is downloaded after all');
  assert.equal(level(await held(page), 'Warm'), 40);
  await waitFor(async () => level(await stored(), 'Warm') === 40);
  assert.deepEqual(await held(page), await stored());
});

test('a copy another window of this browser wrote since is not marked by this one: the next open downloads, nothing lost', async () => {
  await marked(page);
  const other = await page.context().newPage();
  await other.goto(APP_URL);
  await other.route('**/api/state/change', (r) => r.fulfill({ status: 500, contentType: 'text/plain', body: 'disk full\n' }));
  await other.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Kept').level = 20; }));
  await other.waitForFunction(() => ck.outbox.failures > 0 && !ck.local.dirty && !ck.local.inflight);

  await page.evaluate(() => ck.update((s) => { s.chars.find((c) => c.name === 'Warm').level = 50; }));
  await waitFor(async () => level(await stored(), 'Warm') === 50);
  await page.waitForFunction(() => !ck.outbox.dirty && !ck.outbox.inflight && !ck.local.dirty && !ck.local.inflight);
  assert.equal(await page.evaluate(() => ck.local.marked), null, 'the store holds the other window\'s change too');

  const { gets } = traffic(page);
  await reopen(page);
  assert.deepEqual(gets, [200]);
  await other.unroute('**/api/state/change');
  await waitFor(async () => level(await stored(), 'Kept') === 20);
  assert.equal(level(await stored(), 'Warm'), 50);
  await other.close();
});
