// Gear in the app window against the real companion: a fake install found
// where Linux keeps GOG games, one living and one fallen character with gear.
// The gear dialog, a grave's gear and monster names, the build link, the game
// folder changed in the app panel, and a damaged database.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, startCompanion, tempHome, request, waitFor } from '../companion/harness.mjs';
import { APP_URL, launch, newPage, toastSays } from './browser.mjs';
import { steamCloudSaves, writeSave } from './saves.mjs';
import { GEAR, writeInstall } from './install.mjs';

const home = tempHome();
const cloud = steamCloudSaves(home);
writeInstall(path.join(home, 'GOG Games', 'Grim Dawn'), GEAR);
const shots = path.join(root, 'screenshots');
let companion;
let browser;
let page;

const item = (base, more = {}) => ({ base, ...more });
const equipment = Array(12).fill('');
equipment[0] = item('records/items/helm.dbr', { prefix: 'records/affix/tough.dbr' });
equipment[1] = item('records/items/ring.dbr', { prefix: 'records/affix/tough.dbr', suffix: 'records/affix/fire.dbr' });  // a ring where the amulet goes
equipment[6] = item('records/items/amulet.dbr');
equipment[7] = item('records/items/ring.dbr');
equipment[2] = item('records/items/lost_chest.dbr');
const weapons = [[item('records/items/sword.dbr'), item('')], [item(''), item('')]];
const perDifficulty = [{ greatestMonster: 'tagBossLoghorrean', greatestMonsterLevel: 72, lastMonsterHitBy: 'tagGDX2EnemyEldritchWraith_C01' }, {}, {}];

const gameStatus = () => page.textContent('#gameStatus');
// The folded sync card hides "Sync options": unfold it first, as a player would.
async function openPanel() {
  if (await page.evaluate(() => document.querySelector('#syncCard').classList.contains('min'))) await page.click('#syncMin');
  await page.click('#syncSetup');
}
const connected = (n) => page.waitForFunction((t) => document.querySelector('#gameStatus').textContent.startsWith(t), `Connected · ${n}`);

before(async () => {
  writeSave(cloud, '_Ann', { name: 'Ann', level: 60, masteries: ['01'], equipment, weapons });
  writeSave(cloud, '_Bo', { name: 'Bo', level: 44, deaths: 1, equipment: [item('records/items/ring.dbr')], weapons,
    patch: { 16: { perDifficulty } } });
  companion = await startCompanion({ home });
  browser = await launch();
  page = await newPage(browser);
  await page.goto(APP_URL);
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
});

test('the game data opens by ranges at start; the card says gear ready and folds itself', async () => {
  await connected(1);
  assert.match(await gameStatus(), /^Connected · 1 item database · 1[0-9] text entries$/);
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot live');
  await page.waitForFunction(() => document.querySelector('#syncSum').textContent === '✓ 1 character · gear ready');
  assert.ok(await page.evaluate(() => document.querySelector('#syncCard').classList.contains('min') && ck.get().syncMin && ck.get().syncMinSet));
  const info = JSON.parse((await request('/api/info')).body);
  assert.equal(info.os, 'linux');
});

test('the gear dialog: names in rarity colours, rings by class, stat lines, unknown items', async () => {
  await page.waitForFunction(() => ck.get().chars.find((c) => c.name === 'Ann')?.gearNames?.v === 3);
  await page.click('#charCard [data-gear]');
  assert.equal(await page.textContent('#gearT'), "Ann's gear");
  assert.equal(await page.textContent('#gearSub'), 'Level 60 · Soldier');
  const cards = await page.$$eval('#gearBody .item', (els) => els.map((e) => ({
    cls: e.className, slot: e.querySelector('.i-slot').textContent, name: e.querySelector('.i-name, .i-none').textContent,
    lines: [...e.querySelectorAll('li')].map((l) => l.textContent),
  })));
  const bySlot = (slot) => cards.filter((c) => c.slot.startsWith(slot));
  assert.deepEqual(bySlot('Main hand'), [{ cls: 'item r-magical', slot: 'Main hand · Magical', name: 'Rusted Blade', lines: ['20-31 Physical Damage'] }]);
  assert.deepEqual(bySlot('Head'), [{ cls: 'item r-legendary', slot: 'Head · Legendary', name: "Amatok's Winter Cowl", lines: ['1,357 Armor', '+20% Elemental Resistance'] }]);
  assert.deepEqual(bySlot('Ring').map((c) => [c.name, c.lines]), [['Tough Band of Fire', ['+12 Physique', '+8% Armor', '+15% Fire Damage']], ['Band', ['+12 Physique']]]);
  assert.deepEqual(bySlot('Amulet').map((c) => [c.cls, c.name]), [['item r-epic', 'Ember Heart']]);
  assert.equal(await page.$eval('#gearBody .r-legendary .i-name', (e) => getComputedStyle(e).color), 'rgb(194, 124, 255)');
  assert.match(await page.textContent('#gearBody .r-legendary'), /Item level 94 · Requires level 94 · Set: Amatok's Harbinger/);
  assert.match(await page.textContent('#gearBody .r-magical'), /Speed: Fast[\s\S]*Still sharp\./);
  assert.equal(await page.getAttribute('#gearBody .r-legendary .i-wiki', 'href'), "https://grimdawn.fandom.com/wiki/Special:Search?query=Amatok's%20Winter%20Cowl&go=Go");
  assert.deepEqual(bySlot('Chest').map((c) => c.name), ['lost_chest']);
  assert.match(await page.textContent('#gearBody'), /CHEST|Chest[\s\S]*Not found in your game files/);
  assert.equal(await page.textContent('#gearBody .gear-h'), 'Weapons');
  assert.match(await page.textContent('#gearFoot'), /^Names read from your game files /);

  for (const [size, width] of [['wide', 1440], ['narrow', 390]]) {
    await page.setViewportSize({ width, height: size === 'wide' ? 920 : 844 });
    await page.evaluate(() => document.fonts.ready);
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `gear-app-${size}.png`) });
  }
  await page.setViewportSize({ width: 1440, height: 920 });
  await page.keyboard.press('Escape');
});

test("a grave shows the monsters' names from the game text and its gear", async () => {
  await page.click('#hallLink');
  await page.waitForSelector('.grave');
  await page.waitForFunction(() => document.querySelector('.grave .g-kill').textContent.includes('Loghorrean'));
  assert.equal(await page.textContent('.grave .g-kill'), 'Greatest kill Loghorrean, the Ravager lvl 72');
  assert.equal(await page.textContent('.grave .g-kill >> nth=1'), 'Killed by Eldritch Wraith');
  await page.click('.grave [data-stats]');
  assert.match(await page.textContent('#statsBody .records'), /Loghorrean, the Ravager lvl 72\s*Eldritch Wraith/);
  await page.keyboard.press('Escape');
  await page.click('.grave [data-gear]');
  assert.equal(await page.textContent('#gearT'), "Bo's gear");
  assert.deepEqual(await page.$$eval('#gearBody .i-name', (els) => els.map((e) => e.textContent)), ['Rusted Blade', 'Band']);
  await page.keyboard.press('Escape');
});

test('the build link is checked, stored and shown on the grave', async () => {
  await page.click('.grave [data-build]');
  assert.equal(await page.textContent('#buildT'), 'Build Bo on Grimtools');
  // The save's real place, the home folder shown as "~" and copied whole.
  const file = path.join(cloud, 'main/_Bo/player.gdc');
  assert.equal(await page.textContent('#buildPath'), '~' + file.slice(home.length));
  assert.doesNotMatch(await page.textContent('#buildWhere'), /\\/);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#buildCopy');
  await toastSays(page, 'Path copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), file);
  assert.equal(await page.isVisible('#buildClear'), false);
  for (const bad of ['https://example.com/calc/abc', 'http://www.grimtools.com/calc/abc', 'https://www.grimtools.com/map/']) {
    await page.fill('#buildUrl', bad);
    await page.click('#buildForm [type=submit]');
    assert.equal(await page.textContent('#buildErr'), "That doesn't look like a Grimtools build link (https://www.grimtools.com/calc/…).");
  }
  await page.fill('#buildUrl', '  https://WWW.grimtools.com/calc/ZbQq1xN2  ');
  await page.click('#buildForm [type=submit]');
  await toastSays(page, 'Build link saved');
  assert.equal(await page.getAttribute('.grave a.g-btn', 'href'), 'https://www.grimtools.com/calc/ZbQq1xN2');
  assert.equal(await page.textContent('.grave a.g-btn'), 'View build ↗');
  await waitFor(async () => (await request('/api/state')).body.includes('"buildUrl":"https://www.grimtools.com/calc/ZbQq1xN2"'));

  await page.click('.grave .g-edit');
  assert.equal(await page.inputValue('#buildUrl'), 'https://www.grimtools.com/calc/ZbQq1xN2');
  await page.click('#buildClear');
  await page.waitForSelector('.grave [data-build]:text("Build on Grimtools")');
  assert.equal(await page.evaluate(() => ck.get().chars.find((c) => c.name === 'Bo').buildUrl), undefined);
  await page.click('#backLink');
});

test('the page opened again with the same game data rewrites no character', async () => {
  const posts = [];
  const note = (r) => r.method() === 'POST' && new URL(r.url()).pathname.startsWith('/api/state') && posts.push(r.postData());
  page.on('request', note);
  try {
    await page.reload();
    await connected(1);
    // Every character looked up again: the lookups count the items they met.
    await page.waitForFunction(() => ck.Game.items > 0);
    await page.evaluate(() => ck.flush(false));
    assert.deepEqual(posts, []);
  } finally {
    page.off('request', note);
  }
});

test('the game folder changed in the app panel: the gear data line follows it', async () => {
  const other = writeInstall(path.join(home, 'Games', 'Other'), {
    records: { ...GEAR.records, 'records/items/ring.dbr': { ...GEAR.records['records/items/ring.dbr'], itemNameTag: 'tagLoop' } },
    texts: { ...GEAR.texts, tagLoop: 'Loop' },
  });
  await openPanel();
  assert.equal(await page.textContent('#wzDone'), 'All set. Your characters stay synced while you play.', 'live sync needs no click');
  assert.equal(await page.textContent('#appPanel [data-status-of="game"]'), await gameStatus());
  assert.doesNotMatch(await page.getAttribute('#appGameIn', 'placeholder'), /\\/);
  await page.fill('#appGameIn', other);
  await page.click('#appGameSet');
  await page.waitForFunction((p) => document.querySelector('#appGamePath').textContent === p, '~' + other.slice(home.length));
  await connected(1);
  await page.waitForFunction(() => ck.get().chars.find((c) => c.name === 'Ann').gearNames.equipment[7].name === 'Loop');
  assert.equal(await page.textContent('#appPanel [data-status-of="game"]'), await gameStatus());
  assert.equal(await page.getAttribute('#appPanel [data-dot-of="game"]', 'class'), 'dot live');
  await page.screenshot({ path: path.join(shots, 'gear-app-panel.png') });

  await page.fill('#appGameIn', path.join(home, 'nowhere'));
  await page.click('#appGameSet');
  await toastSays(page, "That folder doesn't look like a Grim Dawn install (no database/database.arz inside).");
  assert.match(await gameStatus(), /^Connected/);
  await page.keyboard.press('Escape');
});

test('a damaged database gives a clear message and the tracker keeps working', async () => {
  const broken = path.join(home, 'Games', 'Broken');
  fs.mkdirSync(path.join(broken, 'database'), { recursive: true });
  fs.writeFileSync(path.join(broken, 'database', 'database.arz'), Buffer.alloc(4096, 7));
  await openPanel();
  await page.fill('#appGameIn', broken);
  await page.click('#appGameSet');
  await page.waitForFunction(() => document.querySelector('#gameStatus').textContent.startsWith("Couldn't"));
  assert.equal(await gameStatus(), "Couldn't read the game files: database.arz doesn't look like a Grim Dawn database");
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  assert.equal(await page.textContent('#appPanel [data-status-of="game"]'), await gameStatus());
  await page.keyboard.press('Escape');
  assert.match(await page.textContent('#syncSum'), /^✓ 1 character$/);

  writeSave(cloud, '_Ann', { name: 'Ann', level: 61, masteries: ['01'], equipment, weapons });
  await page.waitForFunction(() => ck.get().chars.find((c) => c.name === 'Ann').level === 61, null, { timeout: 12000 });
  await page.click('#charCard [data-gear]');
  assert.match(await page.textContent('#gearBody'), /Loop/, 'the names looked up before stay');
  await page.keyboard.press('Escape');

  await openPanel();
  await page.click('#appGameAuto');
  await connected(1);
  assert.deepEqual(page.errors, []);
});

test('game files that know none of the equipped items say so, and gear is not called ready', async () => {
  const modded = writeInstall(path.join(home, 'Games', 'Modded'), {
    records: { 'records/items/mod_helm.dbr': GEAR.records['records/items/helm.dbr'] }, texts: GEAR.texts,
  });
  await page.keyboard.press('Escape');
  await openPanel();
  await page.fill('#appGameIn', modded);
  await page.click('#appGameSet');
  const said = 'No equipped item of any character was found in these game files. '
    + 'The folder may hold another version of Grim Dawn, or your characters were played with a mod.';
  await page.waitForFunction((t) => document.querySelector('#gameStatus').textContent === t, said);
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  assert.equal(await page.textContent('#appPanel [data-status-of="game"]'), said);
  assert.equal(await page.textContent('#wzDone'), '');
  await page.keyboard.press('Escape');
  assert.equal(await page.textContent('#syncSum'), '✓ 1 character');

  await openPanel();
  await page.click('#appGameAuto');
  await connected(1);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('#syncSum').textContent === '✓ 1 character · gear ready');
  assert.deepEqual(page.errors, []);
});

test('a gear lookup that fails says why in the status line, the app panel and the dialog', async () => {
  // The helm's record is damaged; the database opens, and only looking the helm up fails.
  const damaged = writeInstall(path.join(home, 'Games', 'Damaged'), GEAR);
  const db = path.join(damaged, 'database', 'database.arz');
  const bytes = fs.readFileSync(db);
  bytes.fill(0, 24, 32);
  fs.writeFileSync(db, bytes);
  await page.keyboard.press('Escape');
  await page.evaluate(() => ck.update((s) => { delete s.chars.find((c) => c.name === 'Ann').gearNames; }));
  await openPanel();
  await page.fill('#appGameIn', damaged);
  await page.click('#appGameSet');
  const reason = "Couldn't look up Ann's gear: lz4: bad offset";
  await page.waitForFunction((t) => document.querySelector('#gameStatus').textContent === t, reason);
  assert.equal(await page.getAttribute('#gameDot', 'class'), 'dot warn');
  assert.equal(await page.textContent('#appPanel [data-status-of="game"]'), reason);
  await page.keyboard.press('Escape');
  await page.click('#charCard [data-gear]');
  await page.waitForFunction(() => document.querySelector('#gearFoot').textContent === "Couldn't look up the names: lz4: bad offset");
  await page.keyboard.press('Escape');

  await openPanel();
  await page.click('#appGameAuto');
  await connected(1);
  await page.waitForFunction(() => ck.get().chars.find((c) => c.name === 'Ann').gearNames?.v === 3);
  await page.keyboard.press('Escape');
  assert.deepEqual(page.errors, []);
});
