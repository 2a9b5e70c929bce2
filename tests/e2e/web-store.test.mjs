// Web mode's own copy of the state, in this browser's store: far past what
// local storage could hold, every edit is there after the browser restarts;
// a copy kept where the page kept it before moves over once, the same state
// to the byte; a write the store refuses is kept, said and tried again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { character, fullJournal } from '../../bench/bench-characters.mjs';
import { root } from '../companion/harness.mjs';
import { newPage, pausedClock, profilePage, withWebHost } from './browser.mjs';

const OLD_KEY = 'qarn-tracker-v1';
const web = withWebHost();

const oldKey = (page) => page.evaluate((k) => localStorage.getItem(k), OLD_KEY);

test('past 5 MB, every edit is kept across browser restarts, and nothing of it in local storage', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-profile-'));
  const journal = fullJournal();
  const chars = Array.from({ length: 700 }, (_, i) => ({ ...character(i), journal }));
  try {
    let page = await profilePage(profile);
    await page.goto(web.host.url);
    await page.evaluate((cs) => {
      ck.update((s) => { s.chars = cs; s.active = cs[0].id; });
      return ck.stored();
    }, chars);
    const size = (await page.evaluate(() => JSON.stringify(ck.get()).length));
    assert.ok(size > 6e6, `the state is ${size} characters, past what local storage holds`);
    await page.context().close();

    // Edits of every kind, each saved as it is made; the browser closes
    // right after the last.
    page = await profilePage(profile);
    await page.goto(web.host.url);
    await page.click('#tabs [data-diff=elite]');
    await page.evaluate(() => {
      ck.update((s) => { s.chars[5].level = 99; s.chars[5].notes = 'edited'; });
      ck.update((s) => { s.chars.splice(9, 1); });
    });
    await page.evaluate(() => ck.newChar('Newcomer', 'Soldier', 4));
    await page.click('#hideDone');
    const want = await page.evaluate(() => ck.get());
    await page.context().close();

    page = await profilePage(profile);
    await page.goto(web.host.url);
    const got = await page.evaluate(() => ck.get());
    assert.equal(got.chars.length, 700);
    assert.deepEqual(got, want);
    assert.equal(got.diff, 'elite');
    assert.equal(got.chars.find((c) => c.id === chars[5].id).notes, 'edited');
    assert.equal(got.chars.some((c) => c.id === chars[9].id), false);
    assert.equal(await page.textContent('#charCard h2'), 'Newcomer');
    assert.equal(await page.evaluate(() => localStorage.length), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// A state of the form the page kept in local storage, with what a player's
// has: synced and fallen records, markup and other scripts in texts, the
// settings around them.
const OLD = {
  chars: [
    { id: 'a1', name: 'Ærin <b>"the"</b> 🗡', cls: 'Warlord', level: 61, status: 'alive', created: 1767225600000, bonus: 2,
      done: { normal: { 3: 1767225600000 }, elite: {}, ultimate: {} }, link: 'main/_Aerin', tag: 'x', hc: true },
    { id: 'f2', name: 'Fell', cls: '', level: 40, status: 'fallen', created: 1767225600001, bonus: 0, diedAt: 1767229200000,
      done: { normal: {}, elite: {}, ultimate: {} }, killedBy: 'Grava\u2019thul', epitaph: 'Line one\nline two' },
  ],
  active: 'a1', diff: 'elite', exp: { AoM: true, FG: false, FoA: true }, hideDone: true, fightOnly: false, spoilers: false,
  sel: null, open: { a1: false }, hallSort: 'level', removedGraves: ['main/_Old'], savedAt: 1767232800000,
};

test('a copy in local storage moves to the store once, the same state to the byte; the newer copy wins', async () => {
  const page = await newPage(web.browser);
  await page.goto(web.host.url);
  const text = JSON.stringify(OLD);
  await page.evaluate(([k, t]) => localStorage.setItem(k, t), [OLD_KEY, text]);
  await page.reload();
  assert.equal(await page.evaluate(() => JSON.stringify(ck.get())), text);
  assert.equal(await page.evaluate(async () => JSON.stringify(await ck.stored())), text);
  assert.equal(await oldKey(page), null, 'the old copy goes once the store holds it');
  await page.reload();
  assert.equal(await page.evaluate(() => JSON.stringify(ck.get())), text, 'and it comes back from the store');

  // Met again (a page of an older version wrote it meanwhile), `savedAt` decides.
  for (const [name, savedAt, wins] of [['older', OLD.savedAt - 1, false], ['newer', OLD.savedAt + 1, true]]) {
    const other = JSON.stringify({ ...OLD, diff: 'ultimate', savedAt });
    await page.evaluate(([k, t]) => localStorage.setItem(k, t), [OLD_KEY, other]);
    await page.reload();
    await page.evaluate(() => ck.stored());
    assert.equal(await page.evaluate(() => ck.get().diff), wins ? 'ultimate' : 'elite', name);
    assert.equal(await oldKey(page), null, name);
  }
  await page.context().close();
});

test('a write the store refuses is kept, said in the status line, tried again and stored', async () => {
  const page = await newPage(web.browser);
  await pausedClock(page, web.host.url);
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    let refusals = 2;
    IDBObjectStore.prototype.put = function (...a) {
      if (refusals-- > 0) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.apply(this, a);
    };
    ck.newChar('Stubborn', 'Oathkeeper', 40);
  });
  await page.waitForFunction(() => ck.local.failures === 1 && !ck.local.inflight);
  assert.equal(await page.textContent('#syncStatus'), 'Not saved yet: this browser has no room left for it. Trying again in 1 s.');
  fs.mkdirSync(path.join(root, 'screenshots'), { recursive: true });
  await page.locator('#syncCard').screenshot({ path: path.join(root, 'screenshots', 'web-store-refused.png') });
  await page.clock.runFor(1000);
  await page.waitForFunction(() => ck.local.failures === 2 && !ck.local.inflight);
  assert.equal(await page.textContent('#syncStatus'), 'Not saved yet: this browser has no room left for it. Trying again in 2 s.');
  assert.equal(await page.evaluate(() => document.querySelector('#syncDot').className), 'dot warn');

  await page.clock.runFor(2000);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent === 'Saved');
  assert.equal((await page.evaluate(() => ck.stored())).chars[0].name, 'Stubborn');
  await page.reload();
  assert.equal(await page.textContent('#charCard h2'), 'Stubborn');
  await page.context().close();
});

test('a store that doesn\'t answer at start is asked again: what it holds comes back beside the edits made meanwhile', async () => {
  const page = await newPage(web.browser);
  await page.goto(web.host.url);
  await page.evaluate(() => {
    ck.newChar('Kept', 'Soldier', 30);
    return ck.stored();
  });
  await page.addInitScript(() => {
    globalThis.storeDown = true;
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (name, ...a) {
      if (name === 'ck-state' && globalThis.storeDown) throw new DOMException('The store is down.', 'UnknownError');
      return open.call(this, name, ...a);
    };
  });
  await pausedClock(page, web.host.url);
  assert.equal(await page.textContent('#charSel'), 'No characters yet');
  assert.match(await page.textContent('#syncStatus'), /^Not saved yet: this browser's storage refused it \(The store is down\.\)\. Trying again in \d+ s\.$/);
  await page.evaluate(() => ck.newChar('New', 'Mage', 2));
  await page.evaluate(() => { globalThis.storeDown = false; });
  // To the next try and no further: the store's own time limits run on the same clock.
  await page.waitForFunction(() => ck.local.failures && !ck.local.inflight);
  await page.clock.runFor(await page.evaluate(() => ck.local.retryIn));
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent === 'Saved');
  const names = (st) => st.chars.map((c) => c.name);
  assert.deepEqual(names(await page.evaluate(() => ck.get())), ['Kept', 'New']);
  assert.deepEqual(names(await page.evaluate(() => ck.stored())), ['Kept', 'New']);
  assert.equal(await page.textContent('#charCard h2'), 'New');
  await page.context().close();
});
