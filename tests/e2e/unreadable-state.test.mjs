// A stored state that can't be read, in web mode (the copy this browser kept
// before it had a store of its own, or its store's records) and in companion
// mode ("tracker.json"): the page starts empty, says so, keeps the text aside
// before any save can overwrite it, and hands it out as a file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { dataDir, put, startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, keptAside, newPage, withWebHost } from './browser.mjs';

const KEY = 'qarn-tracker-v1';
const web = withWebHost();


// Loads the page over `bad`, then changes something, which saves.
async function meet(page, url, bad) {
  await page.goto(url);
  assert.equal(await page.isVisible('#stateNote'), true, bad);
  assert.match(await page.textContent('#stateNote'), /Your saved progress couldn't be read \(.+\), so the tracker started empty\. It is kept aside in this browser/);
  assert.equal(await page.textContent('#charSel'), 'No characters yet');
  const download = page.waitForEvent('download');
  await page.click('#stateDownload');
  const file = await (await download).path();
  assert.equal(fs.readFileSync(file, 'utf8'), bad, 'the download is the text as stored');
  await page.click('#hideDone');
  await page.evaluate(() => ck.stored());
  assert.deepEqual(await keptAside(page), [bad], 'kept once, and the save did not touch it');
  await page.click('#stateDismiss');
  assert.equal(await page.isVisible('#stateNote'), false);
}

test('web mode: a broken copy in this browser is kept aside and offered for download', async () => {
  // The copy kept before the store: its key goes once it is kept aside.
  for (const bad of ['{not json', '[1,2]', 'null', '{"chars":"x","diff":"elite"}']) {
    const page = await newPage(web.browser);
    await page.goto(web.host.url);
    await page.evaluate(([k, t]) => localStorage.setItem(k, t), [KEY, bad]);
    await meet(page, web.host.url, bad);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEY), null, 'kept aside, it left its old place');
    await page.reload();
    assert.equal(await page.isVisible('#stateNote'), false, 'a good state says nothing');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
  // The store's records: the list names a record that isn't there.
  const page = await newPage(web.browser);
  await page.goto(web.host.url);
  await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('ck-state');
    open.onsuccess = () => {
      const tx = open.result.transaction('state', 'readwrite');
      tx.objectStore('state').put(['gone'], 'order');
      tx.objectStore('state').put('{"active":"gone"}', 'rest');
      tx.oncomplete = () => { open.result.close(); resolve(); };
    };
  }));
  await page.reload();  // met twice: still kept once
  await meet(page, web.host.url, JSON.stringify({ rest: '{"active":"gone"}', order: ['gone'], records: {} }));
  await page.reload();
  assert.equal(await page.isVisible('#stateNote'), false, 'the save replaced it with a good state');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('companion mode: a broken tracker.json is kept aside before the first save replaces it', async () => {
  const home = tempHome();
  const bad = '{"chars":[{"id":"a","name":"Half a file';
  put(path.join(dataDir(home), 'tracker.json'), bad);
  let companion = await startCompanion({ home });
  try {
    const page = await newPage(web.browser);
    await meet(page, APP_URL, bad);
    assert.deepEqual(page.errors, []);
    await page.context().close();

    // With this browser's own copy at hand, the page starts from it instead.
    // A new companion, so that no save of the closed page lands after the
    // broken file is put back.
    await companion.stop();
    for (const f of ['tracker.db', 'tracker.db-wal', 'tracker.db-shm']) fs.rmSync(path.join(dataDir(home), f), { force: true });
    put(path.join(dataDir(home), 'tracker.json'), bad);
    companion = await startCompanion({ home });
    const second = await newPage(web.browser);
    await second.addInitScript((k) => localStorage.getItem(k)
      || localStorage.setItem(k, JSON.stringify({ chars: [{ id: 'b', name: 'Local Bea', status: 'alive', level: 3 }], active: 'b' })), KEY);
    await second.goto(APP_URL);
    assert.match(await second.textContent('#stateNote'), /so the tracker started from this browser's own copy\./);
    assert.equal(await second.textContent('#charCard h2'), 'Local Bea');
    await second.context().close();
  } finally {
    await companion.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
