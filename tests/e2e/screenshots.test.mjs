// Screenshots of the tracker, the Hall and the live view, in web and
// companion mode, narrow and wide, into screenshots/ for review of the look.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { root, startCompanion } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost } from './browser.mjs';

const out = path.join(root, 'screenshots');
const empty = () => ({ normal: {}, elite: {}, ultimate: {} });
const STATE = {
  chars: [
    { id: 'a1', name: 'Ravenna', cls: 'Witch Hunter (Nightblade + Occultist)', level: 84, status: 'alive', created: 1, done: empty(), bonus: 0, hc: true, link: 'main/_Ravenna' },
    { id: 'a2', name: 'Brother Tam', cls: 'Warder', level: 37, status: 'alive', created: 2, done: empty(), bonus: 3 },
    { id: 'f1', name: 'Kessa the Unlucky', cls: 'Spellbinder', level: 52, deathLevel: 52, status: 'fallen', created: 3, done: empty(), bonus: 0, hc: true, diedAt: 1700000000000 },
  ],
  active: 'a1',
};

let browser;
let companion;
let host;
before(async () => {
  fs.mkdirSync(out, { recursive: true });
  browser = await launch();
  companion = await startCompanion();
  host = await staticHost();
});
after(async () => {
  await browser?.close();
  await companion?.stop();
  await host?.close();
});

const sizes = { narrow: [390, 844], wide: [1440, 920] };
const routes = { tracker: '', hall: '#fallen', live: '#live' };

for (const mode of ['web', 'app']) {
  test(`${mode} mode`, async () => {
    const base = mode === 'app' ? APP_URL : host.url;
    for (const [size, [width, height]] of Object.entries(sizes)) {
      const page = await newPage(browser, { width, height });
      await page.addInitScript((s) => localStorage.getItem('qarn-tracker-v1') || localStorage.setItem('qarn-tracker-v1', s),
        JSON.stringify(STATE));
      for (const [name, hash] of Object.entries(routes)) {
        await page.goto(base + hash);
        await page.reload();
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: path.join(out, `${name}-${mode}-${size}.png`), fullPage: name !== 'live' });
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });
}
