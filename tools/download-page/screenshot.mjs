// The picture of the tracker on the download page: the built page in web mode
// in headless chromium, with a fixed made-up character, a fixed clock and a
// fixed window, so that every build of one commit draws the same pixels.
import { chromium } from 'playwright-core';
import { staticHost } from '../static-host.mjs';

export const SHOT = { width: 1280, height: 800 };

const NOW = Date.UTC(2026, 5, 1, 12);

// A level 84 hardcore character tracked by hand, part way through Normal and Elite.
const NORMAL = [1515, 7546, 1517, 84288, 1891, 89871, 2036, 673, 82909, 82664, 780, 1538, 89776, 2072, 730, 7435];
const marks = (keys) => Object.fromEntries(keys.map((k, i) => [k, NOW - (keys.length - i) * 3600e3]));
const STATE = {
  chars: [
    { id: 'r1', name: 'Ravenna', cls: 'Witch Hunter (Nightblade + Occultist)', level: 84, status: 'alive', created: NOW - 864e5 * 40,
      done: { normal: marks(NORMAL), elite: marks(NORMAL.slice(0, 6)), ultimate: {} }, bonus: 4, hc: true },
    { id: 't1', name: 'Brother Tam', cls: 'Warder (Soldier + Shaman)', level: 37, status: 'alive', created: NOW - 864e5 * 12,
      done: { normal: marks(NORMAL.slice(0, 5)), elite: {}, ultimate: {} }, bonus: 0, hc: true },
  ],
  active: 'r1',
  syncMin: true,
  syncMinSet: true,
};

// Writes the picture of `siteDir/index.html` to `out` (PNG).
export async function shootTracker(siteDir, out) {
  const host = await staticHost(siteDir);
  const browser = await chromium.launch({
    executablePath: process.env.CK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--font-render-hinting=none', '--disable-lcd-text',
      '--num-raster-threads=1', '--disable-partial-raster', '--disable-skia-runtime-opts'],
  });
  try {
    const context = await browser.newContext({ viewport: SHOT, deviceScaleFactor: 1, locale: 'en-US', timezoneId: 'UTC' });
    const page = await context.newPage();
    // Nothing from outside: the page draws from its own files only.
    await page.route(/^(?!http:\/\/127\.0\.0\.1:)/, (r) => r.abort());
    await page.clock.install({ time: NOW });
    await page.addInitScript((s) => localStorage.setItem('qarn-tracker-v1', s), JSON.stringify(STATE));
    await page.goto(host.url);
    // Every face and picture in place before the shot: a face is fetched
    // only once some text asks for it, which can come after fonts.ready.
    await page.evaluate(async () => {
      await globalThis.ck.started;
      await Promise.all([...document.fonts].map((f) => f.load()));
      await document.fonts.ready;
      await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));
    });
    // Nothing caught halfway: no transition runs, nothing holds the focus.
    await page.addStyleTag({ content: '*, *::before, *::after { transition: none !important; animation: none !important; }' });
    await page.evaluate(() => document.activeElement?.blur());
    await page.screenshot({ path: out, animations: 'disabled', caret: 'hide' });
  } finally {
    await browser.close();
    await host.close();
  }
}
