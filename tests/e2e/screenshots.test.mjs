// Screenshots of the tracker, the Hall and the live view, in web and
// companion mode, narrow and wide, into screenshots/ for review of the look;
// and of the first view after a real sync of six saves in both modes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { dataDir, put, root, startCompanion, tempHome } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, staticHost } from './browser.mjs';
import { installFakeFolder, putFile } from './fake-folder.mjs';
import { encodeSave, saveEnv, steamCloudSaves, writeSave } from './saves.mjs';
import { encode } from '../../site/src/journey/journal.js';

const out = path.join(root, 'screenshots');
const empty = () => ({ normal: {}, elite: {}, ultimate: {} });
const T = 1767225600;
const H = 3600;
// Ravenna's run as sync records it, compared with a rival read once and a grave.
const RAVENNA_RUN = [['f', T, 0, 1, 0, 0, 0, 0, 0], ['l', T, 2 * H, 22], ['s', T, 3 * H, 1515, 0], ['l', T, 5 * H, 50],
  ['d', T, 7 * H, 1], ['s', T, 8 * H, 673, 1], ['l', T, 11 * H, 72], ['l', T, 14.5 * H, 84]];
const STATE = {
  chars: [
    { id: 'a1', name: 'Ravenna', cls: 'Witch Hunter (Nightblade + Occultist)', level: 84, status: 'alive', created: 1, done: empty(), bonus: 0, hc: true, link: 'main/_Ravenna',
      journal: encode(RAVENNA_RUN), entered: 1 },
    { id: 'a2', name: 'Brother Tam', cls: 'Warder', level: 37, status: 'alive', created: 2, done: empty(), bonus: 3, hc: true, link: 'main/_Tam',
      journal: encode([['f', T, 9 * H, 37, 0, 0, 0, 0, 0]]), entered: 0, snap: { greatestDifficulty: 2 } },
    { id: 'f1', name: 'Kessa the Unlucky', cls: 'Spellbinder', level: 52, deathLevel: 52, status: 'fallen', created: 3, done: empty(), bonus: 0, hc: true, diedAt: 1700000000000,
      cause: 'Cornered by the Ravager of Minds in the Ashes of Malmouth, two pots short of the way out.', killedBy: 'tagEnemyZombieA01',
      journal: encode([['f', T, 4 * H, 30, 0, 0, 0, 0, 0], ['l', T, 9 * H, 52], ['h', T, 9 * H, 52]]),
      snap: { className: 'Spellbinder', stats: { perDifficulty: [{ greatestMonster: 'tagHeroGhostH05', greatestMonsterLevel: 48 }] } } },
  ],
  active: 'a1',
  compare: ['a2', 'f1'],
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

// A phone or half a screen, a Steam Deck's screen, a laptop's.
const sizes = { narrow: [400, 800], half: [960, 1000], deck: [1280, 800], wide: [1440, 900] };
const routes = { tracker: '', hall: '#fallen', journey: '#journey/a1', live: '#live' };

// A home goes only once its companion has stopped: the state it was sent may
// still be on its way to the data folder.
async function stopAndRemove(home) {
  await companion.stop();
  companion = null;
  fs.rmSync(home, { recursive: true, force: true });
}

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

// Five hardcore characters and one softcore, as a player brings them: the
// last one written is a level 84 Witch Hunter last seen on Ultimate.
const NORMAL = [1515, 7546, 1517, 673, 687, 701, 1153, 1297, 1927, 2089, 90834, 91304, 7401, 1852, 1202, 12268, 91897, 6998, 91486, 83089];
const FIRST_SAVES = [
  ['_Alpha', { name: 'Alpha', level: 2 }],
  ['_Soft', { name: 'Softie', hardcore: false, level: 14 }],
  ['_Kessa', { name: 'Kessa', level: 52, masteries: ['05', '09'], shrines: { normal: NORMAL.slice(0, 12) }, deaths: 1, killedBy: 'tagEnemyZombieA01' }],
  ['_Tam', { name: 'Brother Tam', level: 37, masteries: ['02'], shrines: { normal: NORMAL.slice(0, 9) } }],
  ['_TESTVANILLAFEMALE', { name: 'TESTVANILLAFEMALE', level: 28, masteries: ['07'], shrines: { normal: NORMAL.slice(0, 5) } }],
  ['_Ravenna', { name: 'Ravenna', level: 84, masteries: ['04', '03'], lastDifficulty: 2, devotion: 55,
    shrines: { normal: NORMAL, elite: NORMAL.slice(0, 14), ultimate: NORMAL.slice(0, 6) } }],
];

async function shootFirstView(page, mode) {
  await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 15000 });
  await page.evaluate(() => document.fonts.ready);
  const size = page.viewportSize().width < 600 ? 'narrow' : 'wide';
  await page.screenshot({ path: path.join(out, `first-${mode}-${size}.png`) });
}

test('the first view after sync, in both modes', async () => {
  const home = tempHome();
  const cloud = steamCloudSaves(home);
  for (const [folder, save] of FIRST_SAVES) writeSave(cloud, folder, save);
  await companion?.stop();
  companion = await startCompanion({ home, env: saveEnv(home) });
  try {
    for (const [width, height] of [sizes.narrow, sizes.wide]) {
      const app = await newPage(browser, { width, height });
      await app.goto(APP_URL);
      await shootFirstView(app, 'app');
      assert.deepEqual(app.errors, []);
      await app.context().close();

      const web = await newPage(browser, { width, height });
      await installFakeFolder(web);
      await web.goto(host.url);
      let t = Date.UTC(2026, 0, 1);
      for (const [folder, save] of FIRST_SAVES) await putFile(web, `main/${folder}/player.gdc`, encodeSave(save), t += 60000);
      await web.click('#syncSetup');
      await web.click('#syncConnect');
      await web.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'));
      await web.keyboard.press('Escape');
      await shootFirstView(web, 'web');
      assert.deepEqual(web.errors, []);
      await web.context().close();
    }
  } finally {
    await stopAndRemove(home);
  }
});

// Over the same saves: Sync options and the Backup dialog with the days kept, the shrine map with the map's site out
// of reach, a grave with a long epitaph beside its killer, and its build dialog.
test('Sync options, the map offline, a grave and its build dialog', async () => {
  const EPITAPH = 'Walked into the Bastion of Chaos at level 52 with no resistances, laughing all the way';
  const home = tempHome();
  for (const [folder, save] of FIRST_SAVES) writeSave(steamCloudSaves(home), folder, save);
  for (const day of ['2026-12-30', '2026-12-31']) put(path.join(dataDir(home), `backups/tracker-${day}.db`), 'kept');
  await companion?.stop();
  companion = await startCompanion({ home });
  for (const [size, [width, height]] of Object.entries(sizes)) {
    const page = await newPage(browser, { width, height });
    await page.context().route('https://www.grimtools.com/**', (r) => r.abort('internetdisconnected'));
    await page.goto(APP_URL);
    await page.waitForFunction(() => document.querySelector('#syncStatus').textContent.startsWith('Live'), null, { timeout: 15000 });
    await page.evaluate(() => document.fonts.ready);
    const shot = (name, target = page) => target.screenshot({ path: path.join(out, `${name}-${size}.png`) });

    if (await page.isHidden('#syncSetup')) await page.click('#syncMin');
    await page.click('#syncSetup');
    await shot('sync-options');
    await page.click('#wzBackup');
    await page.waitForSelector('#bkKept:not([hidden])');
    await shot('backup');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');

    await page.click('#list .row .map-btn');
    await page.waitForSelector('#mapWrap .map-off');
    await shot('map-offline', page.locator('#mapCard'));

    await page.evaluate((text) => {
      ck.update((s) => {
        s.chars.find((c) => c.name === 'Kessa').cause = text;
      });
    }, EPITAPH);
    await page.click('#hallLink');
    await page.waitForSelector('.grave');
    await shot('grave', page.locator('.grave').first());
    await page.click('.grave [data-build]');
    await shot('build-dialog');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
  await stopAndRemove(home);
});
