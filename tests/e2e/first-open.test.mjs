// The first open of the app with several characters and the game data: the
// character played last is the only one ever shown, even when the page draws
// itself again (the gear data opening) before every save is read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { APP_URL, newPage, withCompanion } from './browser.mjs';
import { localSaves, writeSave } from './saves.mjs';
import { GEAR, writeInstall } from './install.mjs';

const env = withCompanion((home) => {
  const saves = localSaves(home);
  writeSave(saves, '_Alba', { name: 'Alba', level: 12 });
  writeSave(saves, '_Milo', { name: 'Milo', level: 20 });
  writeSave(saves, '_Zora', { name: 'Zora', level: 31 });  // written last
  writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), GEAR);
});

test('only the character played last shows, from the first character drawn on', async () => {
  const page = await newPage(env.browser);
  // Zora's save comes only once the gear data has opened and drawn the page.
  let release;
  const gate = new Promise((r) => { release = r; });
  await page.route('**/api/read?**', async (route) => {
    if (route.request().url().includes('_Zora')) await gate;
    await route.continue();
  });
  await page.addInitScript(() => {
    window.shownNames = [];
    addEventListener('DOMContentLoaded', () => {
      const card = document.querySelector('#charCard');
      if (!card) return;
      const note = () => {
        const name = card.querySelector('h2')?.textContent;
        if (name && window.shownNames.at(-1) !== name) window.shownNames.push(name);
      };
      note();
      new MutationObserver(note).observe(card, { childList: true, subtree: true, characterData: true });
    });
  });
  await page.goto(APP_URL);
  await page.waitForFunction(() => document.querySelector('#gameStatus').textContent.startsWith('Connected'), null, { timeout: 15000 });
  release();
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 15000 });
  await page.waitForFunction(() => document.querySelector('#charCard h2').textContent === 'Zora');
  const shown = await page.evaluate(() => window.shownNames);
  assert.deepEqual(shown.filter((n) => ['Alba', 'Milo', 'Zora'].includes(n)), ['Zora'], shown.join(' → '));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
