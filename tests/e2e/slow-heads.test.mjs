// The open page through a crowd of the player's own programs trickling
// request heads (400 at a time, more than the companion has workers and
// queue together): the page is answered all along and never says the
// companion has gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { slowHeads } from '../companion/harness.mjs';
import { APP_URL, newPage, withCompanion } from './browser.mjs';
import { localSaves, writeSave } from './saves.mjs';

let page;
withCompanion((home) => writeSave(localSaves(home), '_Ann', { name: 'Ann', level: 12 }), async ({ browser }) => {
  page = await newPage(browser);
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
});

test('400 slow request heads: pings answer within a second, sync goes on, the page never says the companion is away', async () => {
  // Anything the page ever says while the crowd is on is kept.
  await page.evaluate(() => {
    globalThis.saidAway = false;
    const away = () => document.documentElement.classList.contains('app-away') ||
      `${document.querySelector('#syncStatus').textContent} ${document.querySelector('#gameStatus').textContent}`.includes("isn't running");
    new MutationObserver(() => { globalThis.saidAway ||= away(); })
      .observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  const ping = () => page.evaluate(() => fetch('/api/ping', { headers: { 'X-CK': '1' }, signal: AbortSignal.timeout(1000) })
    .then((r) => r.text(), (e) => `failed: ${e.name}`));
  const crowd = slowHeads(400, 500);
  try {
    for (let i = 0; i < 5; i++) assert.equal(await ping(), 'ok', `ping ${i} as the crowd gathers`);
    // Three sync checks, each followed by a ping: past the 10 s a slow head
    // may take, so that heads cut off come back as new connections.
    for (let i = 0; i < 3; i++) {
      await page.waitForResponse((r) => r.url().endsWith('/api/stat') && r.ok(), { timeout: 9000 });
      assert.equal(await ping(), 'ok', `ping after sync check ${i}`);
    }
  } finally {
    await crowd.stop();
  }
  assert.equal(await page.evaluate(() => globalThis.saidAway), false);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('app-away')), false);
  assert.match(await page.textContent('#syncStatus'), /^Live/);
});
