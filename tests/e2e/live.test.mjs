// Live Play in the app window against the real companion, the fake game
// moving between areas, a stand-in map service and a character's fog-of-war
// and quest files: one player's session, each step building on the one before.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { put, request, root, startCompanion, tempHome } from '../companion/harness.mjs';
import { startFakeGame } from '../companion/fake-game.mjs';
import { APP_URL, launch, newPage } from './browser.mjs';
import { localSaves, saveEnv, writeSave } from './saves.mjs';
import { AREAS, LEVELS, PROGRESS, fog, startMapService, writeGame } from './live-world.mjs';

const home = tempHome();
const saves = localSaves(home);
const gameDir = path.join(home, 'Grim Dawn');
const shots = path.join(root, 'screenshots');
const normal = (name) => path.join(saves, 'main', name, 'levels_world001.map', 'Normal');
// The files were saved an hour ago, before the live readings.
let mtime = Date.now() - 3600000;
// Rewrites a character's file with a later modification time (or the given one).
const rewrite = (name, file, bytes, at = mtime + 60000) => put(path.join(normal(name), file), bytes, (mtime = at));

const STATE = {
  chars: [
    { id: 'c1', name: 'Ravenna', cls: '', level: 40, status: 'alive', created: 1, bonus: 0, hc: true, link: 'main/_Ravenna',
      done: { normal: { 1517: 1 }, elite: {}, ultimate: {} } },
    { id: 'c2', name: 'Tam', cls: '', level: 12, status: 'alive', created: 2, bonus: 0, hc: true, link: 'main/_Tam',
      done: { normal: {}, elite: {}, ultimate: {} } },
    { id: 'c3', name: 'Gone', cls: '', level: 9, status: 'fallen', created: 3, bonus: 0, hc: true, link: 'main/_Gone#fallen-1',
      done: { normal: {}, elite: {}, ultimate: {} } },
  ],
  active: 'c1',
};

let game;
let maps;
let companion;
let browser;
let page;

const text = (sel) => page.textContent(sel);
const frame = () => page.getAttribute('#lpMap', 'src');
const until = (fn, arg, timeout = 8000) => page.waitForFunction(fn, arg, { timeout });
const areaIs = (name) => until((n) => document.querySelector('#lpArea').textContent === n, name);
const statusHas = (part) => until((p) => document.querySelector('#lpStatus').textContent.includes(p), part);
const at = (key, x = 32, z = 32) => game.set(`at ${LEVELS[key].file.replace('region0a', 'Region0A')} ${x} 0 ${z}`);

// Moves the page's time on by a tick: the tick due runs at once.
const nextTick = () => page.clock.fastForward(2000);
// The first tick to end after this call: the one after the tick running, if one is.
async function aTickLater() {
  for (let i = 0; i < 2; i++) {
    const asked = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/where');
    await nextTick();
    await asked;
  }
}
// The page's time now, for a file saved "now" as the page sees it.
const pageNow = () => page.evaluate(() => Date.now());

// `before` gets the page before it opens (to route its requests). The page's
// time runs as the wall clock's until a test moves it on past a wait it would
// otherwise sit out (the state's re-read, the start's back-off, the next tick).
async function openLive({ width = 1440, height = 920, before = async () => {} } = {}) {
  page = await newPage(browser, { width, height });
  await before(page);
  await page.clock.install();
  // The map pages in the frame come from the outside service: a plain stand-in.
  await page.context().route('https://www.grimtools.com/map/**', (r) => r.fulfill({ contentType: 'text/html',
    body: `<body style="margin:0;background:#1d2b22;color:#9fb79a;font:16px sans-serif;display:grid;place-items:center;height:100vh">${new URL(r.request().url()).pathname}</body>` }));
  await page.goto(APP_URL + '#live');
}

before(async () => {
  writeGame(gameDir);
  for (const name of ['Ravenna', 'Tam']) writeSave(saves, '_' + name, { name, level: 10 });
  rewrite('_Tam', 'map.fow', fog('crossing'));
  rewrite('_Ravenna', 'map.fow', fog('burrwitch', { foggy: [0, 1] }));
  rewrite('_Ravenna', 'quests.gdd', PROGRESS);
  game = await startFakeGame();
  await game.set('playing');
  await at('foggy');
  maps = await startMapService();
  companion = await startCompanion({ home, env: { ...saveEnv(home), CK_GAME_PID: String(game.pid), CK_MAP_BASE: maps.base } });
  assert.equal((await request('/api/config', { method: 'POST', body: JSON.stringify({ gameDir }) })).status, 200);
  assert.equal((await request('/api/state', { method: 'POST', body: JSON.stringify(STATE) })).status, 200);
  browser = await launch();
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  await companion?.stop();
  game?.stop();
  await maps?.close();
  fs.rmSync(home, { recursive: true, force: true });
});

test('follows the character live from the game, with its area, objects, shrines and quests', async () => {
  await openLive();
  await areaIs(AREAS.foggy);
  await statusHas('live from the game (region0a001.lvl)');
  assert.match(await text('#lpStatus'), /Following Ravenna · Normal · live from the game/);
  assert.equal(await page.getAttribute('#lpMap', 'src'), 'https://www.grimtools.com/map/areas/1001');
  assert.equal(await page.isHidden('#lpAuto'), true);

  // The area's objects: merged rows, ranks, notes, and the cave below it.
  const list = await text('#lpList');
  for (const part of ['In Foggy Bank', 'Bosses & heroes 3', "Mogdrogen's BaneNemesis", 'Grave Warden × 2Hero',
    'One-time chests 1', 'Ancient ChestLarge chest · Ultimate only', 'Lore notes 1', 'A Torn Journal',
    'Old HargateMerchant', 'Caves & dungeons 1', 'Cavern of the Damned1 shrine1 superboss']) assert.ok(list.includes(part), part);
  assert.ok(list.indexOf('Mogdrogen') < list.indexOf('Grave Warden'), 'Nemesis before Hero');

  // The act's shrines: restored marks and the player standing at one.
  await until(() => document.querySelector('#lpShrines').textContent.includes("You're here"));
  const shrines = await page.$$eval('#lpShrines li', (li) => li.map((l) => l.textContent));
  assert.match(await text('#lpShrines summary'), /^Act 1 shrines 1 \/ \d+ restored$/);
  assert.ok(shrines.includes("○Foggy Bank CavernYou're here"), shrines.join('|'));
  assert.ok(shrines.includes("✓Devil's Aquifer"), shrines.join('|'));
  // Every shrine left, on one map: no tracker window opened this one, so it opens one.
  const [left] = await Promise.all([page.context().waitForEvent('page'), page.click('#lpShrines [data-left-open="c1"]')]);
  await left.waitForFunction(() => document.querySelector('#lfTitle h1')?.textContent === 'Ravenna');
  assert.equal(new URL(left.url()).hash, '#left/c1');
  await left.close();
  // Opened from the tracker's window by its button, the live window shows them there.
  const tracker = await newPage(browser);
  await tracker.goto(APP_URL);
  const [win] = await Promise.all([tracker.waitForEvent('popup'), tracker.click('#liveBtn')]);
  await win.waitForSelector('#lpShrines [data-left-open="c1"]');
  await win.click('#lpShrines [data-left-open="c1"]');
  await tracker.waitForFunction(() => location.hash === '#left/c1' && document.querySelector('#lfTitle h1')?.textContent === 'Ravenna');
  await tracker.context().close();

  // Quests: the current step of the main quest here, the act's others; bounties only while active.
  await until(() => document.querySelector('#lpQuests').textContent.includes('Gather the Herbs'));
  const quests = await text('#lpQuests');
  assert.match(quests, /Current quests 1 active · 1 done/);
  assert.match(quests, /A Cure for the CrossingIn this areaMain\+SkillFoggy BankGather the HerbsGather 3 herbsReturn to Mel/);
  assert.match(quests, /Not started · Act 1○The Lost Ring/);
  assert.match(quests, /Completed · Act 1✓Old Debts/);
  assert.ok(!quests.includes('Wolf Cull') && !quests.includes('Developer Quest'));
  await page.click('#lpQuests [data-quest]');
  assert.match(await text('#lpQuests'), /Mel needs herbs\nfrom the marsh\./);

  for (const [size, [w, h]] of Object.entries({ wide: [1440, 920], narrow: [390, 844] })) {
    await page.setViewportSize({ width: w, height: h });
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(shots, `live-followed-${size}.png`), fullPage: size === 'narrow' });
  }
  await page.setViewportSize({ width: 1440, height: 920 });
  assert.deepEqual(page.errors, []);
});

test('moves with the game, never switches to a hub town, and the area list lists every area', async () => {
  await at('burrwitch', 20, 40);
  await areaIs(AREAS.burrwitch);
  await statusHas('(region0a002.lvl)');
  await at('crossing');
  await statusHas('(region0a003.lvl)');
  assert.equal(await text('#lpArea'), AREAS.burrwitch);

  const groups = await page.$$eval('#lpPick optgroup', (gs) => gs.map((g) => [g.label, [...g.children].map((o) => o.textContent)]));
  assert.deepEqual(groups, [
    ['Overworld', [AREAS.burrwitch, AREAS.crossing, AREAS.foggy]],
    ['Caves & dungeons', ['Cavern of the Damned – Cavern Depths']],
  ]);
  assert.match(await text('#lpList'), /Secret passages 1Crumbling Wall/);
});

test('picking an area pins the view until following is asked for again', async () => {
  await page.selectOption('#lpPick', 'a1003');
  await areaIs(AREAS.crossing);
  await statusHas('pinned');
  await at('foggy');
  await statusHas('(region0a001.lvl)');
  assert.equal(await text('#lpArea'), AREAS.crossing);
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('ck-live'))),
    { area: 'a1003', lastAuto: 'a1001', auto: false, char: '', pin: false });

  await page.click('#lpAuto');
  await areaIs(AREAS.foggy);
  assert.equal(await page.isHidden('#lpAuto'), true);

  // A cave row shows the cave, which pins the view again.
  await page.click('#lpList [data-cave]');
  await areaIs(AREAS.cave);
  assert.equal(await text('#lpSub'), 'Cavern of the Damned');
  await page.click('#lpAuto');
  await areaIs(AREAS.foggy);
});

test('loading screens and the game stopping keep the live area; only a newer fog read moves the view', async () => {
  // Ravenna's fog file, saved before the live readings, places her in Burrwitch.
  for (const [state, says] of [['loading', 'loading'], ['menu', 'at the main menu'], ['nochar', 'no character loaded']]) {
    await game.set(state);
    await nextTick();
    await statusHas(`(live: ${says})`);
    assert.equal(await text('#lpArea'), AREAS.foggy, state);
  }
  await game.exit();
  await nextTick();
  await until(() => !document.querySelector('#lpStatus').textContent.includes('live:'));  // "not running" is no news
  await statusHas('from your explored map');
  await aTickLater();
  assert.equal(await text('#lpArea'), AREAS.foggy);

  // The character walks on, saved now: newly explored cells of another level place it there.
  rewrite('_Ravenna', 'map.fow', fog('burrwitch', { burrwitch: [0, 1, 2, 100, 170, 50, 51, 52, 53, 54], foggy: [0, 1] }), await pageNow());
  await areaIs(AREAS.burrwitch);
  await statusHas('saved ');
});

test('a damaged fog or quest file shows a clear message and the rest keeps working', async () => {
  rewrite('_Ravenna', 'map.fow', Uint8Array.from([0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4, 5]));
  await statusHas("Couldn't read the explored map of Ravenna (Normal): its stated size makes no sense");
  rewrite('_Ravenna', 'quests.gdd', Uint8Array.from({ length: 64 }, (_, i) => i));
  await until(() => document.querySelector('#lpQuests').textContent.includes("Couldn't read this character's quests (not a quest progress file)."));
  assert.equal(await text('#lpArea'), AREAS.burrwitch);
  assert.match(await text('#lpList'), /Secret passages/);
  assert.match(await text('#lpShrines'), /Act 1 shrines/);

  rewrite('_Ravenna', 'map.fow', fog('burrwitch', { foggy: [0, 1, 50, 51, 52, 53, 54] }));
  rewrite('_Ravenna', 'quests.gdd', PROGRESS);
  await until(() => !document.querySelector('#lpStatus').textContent.includes("Couldn't read"));
  await until(() => document.querySelector('#lpQuests').textContent.includes('Gather the Herbs'));
});

test('pinning a character keeps the view on it when another one plays', async () => {
  await page.click('#lpPin');
  assert.equal(await text('#lpPin'), 'Unpin Ravenna');
  rewrite('_Tam', 'map.fow', fog('crossing', { burrwitch: [3, 4] }));
  await page.reload();  // a fresh window scans the characters at once
  await statusHas('Following Ravenna');
  // An object's map page stays through the redraw that following another character makes.
  assert.equal(await text('#lpArea'), AREAS.burrwitch);
  await page.click('#lpList [data-obj="t3"]');
  assert.equal(await frame(), 'https://www.grimtools.com/map/objects/3');
  await page.click('#lpPin');
  await statusHas('Following Tam');
  assert.equal(await text('#lpPin'), 'Pin Tam');
  assert.equal(await text('#lpArea'), AREAS.burrwitch);
  assert.equal(await frame(), 'https://www.grimtools.com/map/objects/3');
  assert.equal(await page.getAttribute('#lpList [data-obj="t3"]', 'class'), 'lp-row on');
  // Tam's quests file is missing: the quest panel empties.
  await until(() => document.querySelector('#lpQuests').textContent === '');
});

test("a second click on the object's row, or a pick, goes back to the area's map page", async () => {
  await page.click('#lpList [data-obj="t3"]');
  assert.equal(await frame(), 'https://www.grimtools.com/map/areas/1002');
  await page.click('#lpList [data-obj="t3"]');
  await page.selectOption('#lpPick', 'a1001');
  assert.equal(await frame(), 'https://www.grimtools.com/map/areas/1001');
  await page.click('#lpAuto');
  await areaIs(AREAS.burrwitch);
});

test('a pinned character that is no longer tracked is unpinned with a note', async () => {
  for (const [char, note] of [['c3', 'Unpinned Gone, who is no longer tracked.'], ['c9', 'Unpinned a character that is no longer tracked.']]) {
    await page.evaluate((c) => localStorage.setItem('ck-live', JSON.stringify({ area: 'a1002', lastAuto: 'a1002', auto: true, char: c, pin: true })), char);
    await page.reload();
    await statusHas(note);
    await statusHas('Following Tam');
    assert.equal(await text('#lpPin'), 'Pin Tam');
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ck-live'))).pin, false);
  }
  await page.click('#lpPin');
  await until(() => !document.querySelector('#lpStatus').textContent.includes('Unpinned'));
  await page.click('#lpPin');
});

test('shrines restored in the main window show within the 30-second state re-read', async () => {
  assert.match(await text('#lpShrines'), /○Foggy Bank/);
  const state = structuredClone(STATE);
  state.chars[1].done.normal = { 7546: 1 };
  assert.equal((await request('/api/state', { method: 'POST', body: JSON.stringify(state) })).status, 200);
  await page.clock.fastForward(30000);
  await until(() => document.querySelector('#lpShrines').textContent.includes('✓Foggy Bank'));
  assert.match(await text('#lpShrines summary'), /^Act 1 shrines 1 \/ \d+ restored$/);
  await page.context().close();
});

test('a failed read of the quest archive fails the load, caches nothing, and the next tick tries again', async () => {
  rewrite('_Ravenna', 'map.fow', fog('burrwitch', { foggy: [0, 1, 50, 51, 52, 53, 54] }));  // Ravenna played last
  let failing = true;
  await openLive({ before: (p) => p.route('**/api/read?root=game&p=resources/Quests.arc', (r) => (failing ? r.abort() : r.continue())) });
  await until(() => document.querySelector('#lpQuests').textContent.includes("Couldn't read this character's quests (couldn't read resources/Quests.arc)."));
  await statusHas('Following Ravenna');
  assert.equal(await page.evaluate(() => localStorage.getItem('ck-quests-v2')), null);
  failing = false;
  await until(() => document.querySelector('#lpQuests').textContent.includes('Gather the Herbs'), null, 20000);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ck-quests-v2'))).q.length, 4);
  await page.context().close();
});

test("when Linux won't let the companion read the game, the view tells the player what to do", async () => {
  await companion.stop();
  game.stop();
  game = await startFakeGame();
  await game.set('playing');
  // The refusal is made certain by CK_READ_ERRNO: the test may run with the right to trace anything.
  const scope = put(path.join(home, 'ptrace_scope'), '1\n');
  companion = await startCompanion({ home, env: { ...saveEnv(home), CK_GAME_PID: String(game.pid), CK_MAP_BASE: maps.base,
    CK_READ_ERRNO: '1', CK_PTRACE_SCOPE_FILE: scope } });
  await openLive();
  await statusHas('sudo sysctl kernel.yama.ptrace_scope=0');
  assert.match(await text('#lpStatus'),
    /from your explored map, saved .* ago \(live: couldn't open Grim Dawn: operation not permitted \(kernel\.yama\.ptrace_scope is 1\)\)/);
  assert.equal(await text('#lpStatus code'), 'sudo sysctl kernel.yama.ptrace_scope=0');
  fs.writeFileSync(scope, '2\n');
  await statusHas("so Live Play can't read Grim Dawn");
  await page.context().close();
});

test('without the map data the view tries again, waiting longer each time, and offers to try at once', async () => {
  await companion.stop();
  fs.rmSync(path.join(companion.dataDir, 'grimtools'), { recursive: true, force: true });
  maps.setDown(true);
  companion = await startCompanion({ home, env: { ...saveEnv(home), CK_GAME_PID: String(game.pid), CK_MAP_BASE: maps.base } });
  await openLive();
  const failed = "Live Play couldn't start: Couldn't get the Grimtools map data. Check your internet connection.";
  await statusHas(failed);
  // The first wait is 5 s, the next twice that: the count-down shows which.
  await until(() => /Trying again in [1-5] s\./.test(document.querySelector('#lpStatus').textContent));
  const asked = maps.hits();
  await page.click('#lpStatus [data-retry]');
  await until(() => /Trying again in ([6-9]|10) s\./.test(document.querySelector('#lpStatus').textContent));
  assert.ok(maps.hits() > asked);
  await page.screenshot({ path: path.join(shots, 'live-offline.png') });
  maps.setDown(false);
  await page.clock.fastForward(10000);  // the second wait
  await until(() => !document.querySelector('#lpPick').hidden && !document.querySelector('#lpStatus').textContent.includes("couldn't start"));
  await statusHas('Following Ravenna');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
