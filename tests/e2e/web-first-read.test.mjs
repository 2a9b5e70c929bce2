// The first read of a save folder with characters made before the tracker
// was there: a character already dead is dated by its save and said to be
// found, not seen falling; the selector lists the characters by name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, withWebHost } from './browser.mjs';
import { installFakeFolder, putFile } from './fake-folder.mjs';
import { encodeSave } from './saves.mjs';

const env = withWebHost();

test('a character dead before the first read: "Found fallen", dated by its save; the selector sorted by name', async () => {
  const page = await newPage(env.browser);
  await installFakeFolder(page);
  await page.goto(env.host.url);
  await page.evaluate(() => {
    window.toasts = [];
    new MutationObserver(() => toasts.push(document.querySelector('#toast').textContent)).observe(document.querySelector('#toast'), { childList: true, characterData: true, subtree: true });
  });
  const died = Date.UTC(2026, 11, 19, 21, 30);
  await putFile(page, 'main/_Zed/player.gdc', encodeSave({ name: 'Zed', level: 30 }), Date.UTC(2026, 11, 28));
  await putFile(page, 'main/_Mort/player.gdc', encodeSave({ name: 'Mort', level: 41, deaths: 1 }), died);
  await putFile(page, 'main/_Alba/player.gdc', encodeSave({ name: 'Alba', level: 12 }), Date.UTC(2027, 0, 2));
  await page.click('#syncSetup');
  await page.click('#syncConnect');
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
  await page.keyboard.press('Escape');

  const mort = await page.evaluate(() => ck.get().chars.find((c) => c.name === 'Mort'));
  assert.equal(mort.status, 'fallen');
  assert.equal(mort.diedAt, died, 'dated by the save, not by the first read');
  const toasts = await page.evaluate(() => toasts);
  assert.ok(toasts.includes('Found fallen: Mort'), toasts.join(' | '));
  assert.ok(!toasts.some((t) => t.includes('has fallen')), 'no "has fallen" for a death not seen');

  assert.deepEqual(await page.$$eval('#charSel option', (os) => os.map((o) => o.textContent)), ['Alba', '† Mort', 'Zed']);
  assert.equal(await page.textContent('#charCard h2'), 'Alba', 'the save written last shows');

  await page.click('#hallLink');
  await page.waitForSelector('.grave');
  const date = new Date(died).toLocaleDateString(undefined, { year: 'numeric', month: 'short', day: 'numeric' });
  assert.match(await page.textContent('.grave .g-date'), new RegExp(`^Fell ${date}$`));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
