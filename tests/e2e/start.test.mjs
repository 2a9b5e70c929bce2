// The page's start: nothing asked of the internet on load (the fonts come
// with the page), and from the very first frame either the stored state or a
// quiet page, never an empty tracker the stored state contradicts.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost } from './browser.mjs';
import { falseEmpty, framesOf, recordFrames } from './first-frames.mjs';
import { saveEnv, steamCloudSaves, writeSave } from './saves.mjs';

const home = tempHome();
let companion;
let browser;
let host;
before(async () => {
  writeSave(steamCloudSaves(home), '_Ann', { name: 'Ann', level: 12, masteries: ['01', '03'], shrines: { normal: [1515, 7546] } });
  companion = await startCompanion({ home, env: saveEnv(home) });
  browser = await launch();
  host = await staticHost();
});
after(async () => {
  await browser?.close();
  await companion?.stop();
  await host?.close();
});

test('a load asks nothing outside 127.0.0.1 and shows the page in its own fonts, in both modes', async () => {
  for (const [mode, url] of [['companion', APP_URL], ['web', host.url]]) {
    const page = await newPage(browser);
    const asked = [];
    page.on('request', (r) => asked.push(r.url()));
    await page.goto(url);
    const faces = await page.evaluate(() => Promise.all(
      ['500 16px Cinzel', '700 16px Cinzel', '400 16px "Alegreya Sans"', '500 16px "Alegreya Sans"', '700 16px "Alegreya Sans"']
        .map((f) => document.fonts.load(f).then((loaded) => (loaded.length ? '' : `${f} missing`), (e) => `${f}: ${e.message}`)))
      .then((r) => r.filter(Boolean)));
    assert.deepEqual(faces, [], mode);
    assert.deepEqual(asked.filter((u) => new URL(u).hostname !== '127.0.0.1'), [], mode);
    assert.ok(asked.some((u) => /\/assets\/fonts\/[a-z-]+-\d00\.woff2$/.test(u)), `${mode}: ${asked.join(' ')}`);
    await page.context().close();
  }
});

test('from the first frame the page shows the stored synced character or nothing, never an empty tracker', async () => {
  const page = await newPage(browser, { width: 1440, height: 900 });
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.body.classList.contains('synced') && document.querySelector('#charCard h2')?.textContent === 'Ann');
  await page.evaluate(() => ck.flush());  // the state reaches the companion now
  // Opened again with this browser's copy (the app window's profile), then
  // with the companion's copy alone (a new profile).
  for (const fresh of [false, true]) {
    const p = fresh ? await newPage(browser, { width: 1440, height: 900 }) : await page.context().newPage();
    await recordFrames(p);
    await p.goto(APP_URL);
    await p.waitForFunction(() => document.body.classList.contains('synced') && /^Live/.test(document.querySelector('#syncStatus').textContent));
    const frames = await framesOf(p);
    const settled = frames.at(-1);
    assert.equal(settled.name, 'Ann');
    const wrong = frames.map((f) => [Math.round(f.t), falseEmpty(f, settled)]).filter(([, why]) => why);
    assert.deepEqual(wrong, [], fresh ? 'a new profile' : 'the same profile');
    assert.ok(frames.findIndex((f) => f.tracker) > 0 || frames[0].name === 'Ann', 'a quiet frame or the character first');
    await p.close();
  }
});
