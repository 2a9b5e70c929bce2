// Another site can't show the page inside a frame of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { startCompanion } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost } from './browser.mjs';

let companion, browser, host, dir;
before(async () => {
  companion = await startCompanion();
  browser = await launch();
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-framer-'));
  fs.writeFileSync(path.join(dir, 'index.html'), `<!doctype html><title>elsewhere</title><iframe src="${APP_URL}" width="800" height="600"></iframe>`);
  host = await staticHost(dir);
});
after(async () => {
  await host.close();
  await browser.close();
  await companion.stop();
});

test('a page of another origin gets no tracker in its frame', async () => {
  const page = await newPage(browser);
  const blocked = page.waitForEvent('console', { predicate: (m) => /frame-ancestors|X-Frame-Options/.test(m.text()), timeout: 10000 })
    .then(() => true, () => false);
  await page.goto(host.url);
  assert.ok(await blocked, 'the browser reports the refusal');
  const frame = page.frames().find((f) => f !== page.mainFrame());
  assert.ok(frame);
  // A refused frame holds the browser's error page, never the tracker.
  const title = await frame.title().catch(() => '');
  assert.ok(!/Cairnkeeper/.test(title), `frame title ${title}`);
  await page.context().close();
});
