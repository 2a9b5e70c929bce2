// A new player's first minutes in web mode, on the plain web host: where the
// wizard says the saves are (Linux under Proton, or Windows), Backup kept in
// reach while synced; and "Mark as fallen" for a character tracked by hand,
// there and in the app window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startCompanion } from '../companion/harness.mjs';
import { APP_URL, asWindows, newPage, withWebHost, toastSays } from './browser.mjs';
import { installFakeFolder, putFile } from './fake-folder.mjs';
import { encodeSave } from './saves.mjs';

const web = withWebHost();

const text = (page, sel) => page.locator(sel).innerText();

test('the wizard names the save folders of the player\'s system', async () => {
  for (const [system, setup, documents, cloud, copied] of [
    ['Linux', () => {}, '…/steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save',
      '~/.local/share/Steam/userdata/<id>/219990/remote/save', '~/.local/share/Steam/userdata'],
    ['Windows', asWindows, 'Documents\\My Games\\Grim Dawn\\save', 'Steam\\userdata\\<id>\\219990\\remote\\save',
      'C:\\Program Files (x86)\\Steam\\userdata'],
  ]) {
    const page = await newPage(web.browser);
    await setup(page);
    await installFakeFolder(page);
    await page.goto(web.host.url);
    await page.evaluate(() => { window.fakeFolder.refuse = 'AbortError'; });
    await page.click('#syncSetup');
    assert.equal(await text(page, '#syncConnect code:visible'), documents, system);
    assert.equal(await text(page, '#syncSteam code:visible'), cloud, system);
    await page.click('#syncSteam');
    assert.equal(await text(page, '#steamPath'), copied, system);
    assert.match(await text(page, '.advert'), system === 'Linux' ? /Download for Linux$/ : /Download for Windows$/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test('in web mode Backup stays in reach while saves are synced, as the footer says', async () => {
  const page = await newPage(web.browser);
  await installFakeFolder(page);
  await page.goto(web.host.url);
  await putFile(page, 'main/_Ann/player.gdc', encodeSave({ name: 'Ann', level: 9 }), Date.UTC(2026, 0, 1));
  await page.click('#syncSetup');
  await page.click('#syncConnect');
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.body.classList.contains('synced')), true);
  assert.match(await text(page, 'footer'), /Progress is saved in this browser only, so use Backup to keep a copy\./);
  // The footer leads to the download page, beside the tracker on the project's site.
  assert.equal(await page.getAttribute('footer a:text("Download Cairnkeeper")', 'href'), 'https://cairnkeeper.app/download.html');
  await page.click('#backupBtn');
  assert.match(await page.inputValue('#bkText'), /"name": "Ann"/);
  await page.context().close();
});

test('a character tracked by hand can be marked fallen, and the mark undone until the page closes', async () => {
  for (const mode of ['web', 'app']) {
    const companion = mode === 'app' ? await startCompanion() : null;
    try {
      await markAndUndo(mode === 'app' ? APP_URL : web.host.url);
    } finally {
      await companion?.stop();
    }
  }
});

async function markAndUndo(url) {
  const page = await newPage(web.browser);
  await page.addInitScript(() => { delete window.showDirectoryPicker; });  // a browser that can't sync live
  await page.goto(url);
  await page.evaluate(() => {
    const made = (name, more) => {
      const c = ck.newChar(name, 'Warder', 37);
      ck.update(() => Object.assign(c, more));
    };
    made('Synced', { link: 'main/_Synced', hc: true });
    made('Gone', { status: 'fallen', diedAt: 1 });
    made('Hand');
  });
  for (const [name, offered] of [['Synced', false], ['Gone', false], ['Hand', true]]) {
    await page.selectOption('#charSel', { label: name === 'Gone' ? '† Gone' : name });
    assert.equal(await page.isVisible('#charCard [data-fall]'), offered, name);
  }

  await page.click('#charCard [data-fall]');
  assert.equal(await text(page, '#fallT'), 'Mark Hand as fallen');
  assert.equal(await page.inputValue('#fallLevel'), '37');
  await page.fill('#fallLevel', '40');
  await page.fill('#fallDate', '2026-03-01');
  await page.fill('#fallKiller', 'Ravager of Minds');
  await page.click('#fallForm button[type=submit]');
  await toastSays(page, '† Hand has fallen');
  assert.match(await text(page, '#lockedNote'), /† Hand has fallen\. This checklist is read-only\./);
  const hand = await page.evaluate(() => ck.cur());
  assert.deepEqual([hand.status, hand.level, hand.deathLevel, new Date(hand.diedAt).toDateString()], ['fallen', 40, 40, 'Sun Mar 01 2026']);
  await page.click('#hallLink');
  const grave = await text(page, '.grave:has-text("Hand")');
  assert.match(grave, /Level 40 · Warder/);
  assert.match(grave, /Fell Mar 1, 2026/);
  assert.match(grave, /Killed by\s+Ravager of Minds/i);

  await page.click('#backLink');
  await page.click('#lockedNote [data-unfall]');
  await toastSays(page, 'Hand is back among the living');
  const back = await page.evaluate(() => ck.cur());
  assert.deepEqual([back.status, back.level, 'diedAt' in back, 'killedBy' in back, 'names' in back], ['alive', 37, false, false, false]);
  assert.equal(await page.isVisible('#charCard [data-fall]'), true);

  // Marked again and the page reloaded: the mark stands, with no undo.
  await page.click('#charCard [data-fall]');
  await page.click('#fallForm button[type=submit]');
  await page.reload();
  assert.match(await text(page, '#lockedNote'), /† Hand has fallen/);
  assert.equal(await page.locator('#lockedNote [data-unfall]').count(), 0);
  assert.deepEqual(page.errors, []);
  await page.context().close();
}
