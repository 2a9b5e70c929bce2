// The page's frame in companion mode: detection, routes and titles, dialogs,
// the toast and the live window button.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startCompanion } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, pausedClock } from './browser.mjs';

let browser;
let companion;
let page;  // shared by the tests that need no clock or window of their own
before(async () => {
  browser = await launch();
  companion = await startCompanion();
  page = await newPage(browser);
});
after(async () => {
  await browser?.close();
  await companion?.stop();
});

const shown = (page, ids) => page.evaluate((ids) => ids.filter((id) => document.getElementById(id).checkVisibility()), ids);

test('the companion is detected on 127.0.0.1:47819 only', async () => {
  await page.goto(APP_URL);
  assert.equal(await page.evaluate(() => document.documentElement.className), 'app');
  assert.equal(await page.evaluate(() => ck.app().version), '1.4.3');
  assert.match(await page.getAttribute('#favicon', 'href'), /^assets\/app-icon\.png$/);
  assert.deepEqual(await shown(page, ['liveBtn', 'appReload', 'charbar']), ['liveBtn', 'appReload', 'charbar']);
  assert.equal(await page.locator('.cookie-warn').isVisible(), false);

  await page.goto('http://localhost:47819/');
  assert.equal(await page.evaluate(() => ck.app()), null);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('app')), false);
  assert.deepEqual(await shown(page, ['liveBtn', 'appReload']), []);
  assert.equal(await page.locator('.cookie-warn').isVisible(), true);
  assert.deepEqual(page.errors, []);
});

test('routes show one view each, with its title', async () => {
  // No character here: the way to every character at once stays hidden.
  const views = ['trackerView', 'fallenView', 'liveView', 'allView', 'charbar', 'hallLink', 'allLink', 'backLink'];
  const cases = [
    ['', ['trackerView', 'charbar', 'hallLink'], 'Cairnkeeper · Grim Dawn character and shrine tracker'],
    ['#fallen', ['fallenView', 'backLink'], 'Hall of the Fallen · Cairnkeeper'],
    ['#live', ['liveView'], 'Live Play · Cairnkeeper'],
    ['#all', ['allView', 'backLink'], 'All characters · Cairnkeeper'],
    ['#nowhere', ['trackerView', 'charbar', 'hallLink'], 'Cairnkeeper · Grim Dawn character and shrine tracker'],
  ];
  for (const [hash, visible, title] of cases) {
    await page.goto(APP_URL + hash);
    await page.reload();  // each route fresh, not only through hash changes
    assert.deepEqual(await shown(page, views), visible, hash);
    assert.equal(await page.title(), title, hash);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('livewin')), hash === '#live');
  }
  assert.equal(await page.textContent('#lpArea'), 'Loading…');

  // In a normal window the hash moves freely; back to the tracker it is at the top.
  await page.goto(APP_URL + '#fallen');
  await page.reload();
  await page.evaluate(() => { document.body.style.minHeight = '5000px'; scrollTo(0, 900); });
  await page.click('#backLink');
  await page.waitForFunction(() => location.hash === '' || location.hash === '#');
  assert.deepEqual(await shown(page, views), ['trackerView', 'charbar', 'hallLink']);
  assert.equal(await page.evaluate(() => scrollY), 0);
  await page.click('#hallLink');
  await page.waitForFunction(() => location.hash === '#fallen' && !document.querySelector('#fallenView').hidden);
  assert.deepEqual(await shown(page, views), ['fallenView', 'backLink']);
  assert.deepEqual(page.errors, []);
});

test('data-close closes its own dialog, Escape closes all, the backdrop none', async () => {
  await page.goto(APP_URL);
  const open = () => page.evaluate(() => [...document.querySelectorAll('.overlay.open')].map((o) => o.id));
  await page.click('#backupBtn');
  await page.evaluate(() => document.querySelector('#newChar').click());  // beneath the backup's backdrop
  assert.deepEqual(await open(), ['charModal', 'backupModal']);
  await page.mouse.click(5, 5);  // the backdrop
  assert.deepEqual(await open(), ['charModal', 'backupModal']);
  await page.click('#backupModal [data-close]');
  assert.deepEqual(await open(), ['charModal']);
  await page.evaluate(() => document.querySelector('#backupBtn').click());
  await page.keyboard.press('Escape');
  assert.deepEqual(await open(), []);
});

test('a newer toast replaces the older at once and gets the full 1800 ms', async () => {
  const page = await newPage(browser);
  await pausedClock(page, APP_URL);
  const state = () => page.evaluate(() => [document.querySelector('#toast').textContent, document.querySelector('#toast').classList.contains('show')]);
  await page.evaluate(() => ck.toast('first'));
  await page.clock.runFor(1000);
  await page.evaluate(() => ck.toast('second'));
  assert.deepEqual(await state(), ['second', true]);
  await page.clock.runFor(1799);
  assert.deepEqual(await state(), ['second', true]);
  await page.clock.runFor(1);
  assert.deepEqual(await state(), ['second', false]);
});

test('the live window button opens one named window, or the live route when refused', async () => {
  const page = await newPage(browser);
  await page.goto(APP_URL);
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#liveBtn')]);
  await popup.waitForLoadState();
  await popup.evaluate(() => ck.started);
  assert.equal(popup.url(), APP_URL + '#live');
  assert.equal(await popup.evaluate(() => window.name), 'cklive');
  assert.deepEqual(await popup.evaluate(() => [...document.documentElement.classList].sort()), ['app', 'livewin']);
  assert.equal(await popup.title(), 'Live Play · Cairnkeeper');
  await page.click('#liveBtn');  // the same window again, by its name
  assert.equal(page.context().pages().length, 2);

  await page.evaluate(() => { window.open = () => null; });
  await page.click('#liveBtn');
  await page.waitForFunction(() => location.hash === '#live');
  assert.equal(await page.locator('#liveView').isVisible(), true);
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('livewin')), false);
});
