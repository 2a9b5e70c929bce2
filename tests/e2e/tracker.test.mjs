// The tracker view in the browser, served by the real companion: counts,
// filters and search, the shop, ticking and its refusals, the map frame, the
// character dialog and the statistics of a synced character.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { request, startCompanion, waitFor } from '../companion/harness.mjs';
import { encodeSave } from '../encoders/save-encoder.mjs';
import { GDSave } from '../../site/src/readers/save.js';
import { APP_URL, launch, newPage } from './browser.mjs';

const STORE_KEY = 'qarn-tracker-v1';
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
let companion;
let browser;

before(async () => {
  companion = await startCompanion();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await companion?.stop();
});

const blankDone = () => ({ normal: {}, elite: {}, ultimate: {} });
const hand = (id, name, extra = {}) =>
  ({ id, name, cls: '', level: 10, status: 'alive', created: 1, done: blankDone(), bonus: 0, ...extra });

// Opens the tracker on a given state. The state goes to the companion (whose
// copy wins at load when it keeps one) and into this browser's storage
// (which the page reads otherwise). Map frames are answered locally and
// counted in `page.mapLoads`.
async function openTracker(state, viewport) {
  const text = JSON.stringify(state);
  await request('/api/state', { method: 'POST', body: text });
  const page = await newPage(browser, viewport);
  page.mapLoads = [];
  await page.context().route('https://www.grimtools.com/**', (r) => {
    if (page.offline) return r.abort('internetdisconnected');
    if (r.request().url().includes('/favicon.ico')) return r.fulfill({ contentType: 'image/png', body: PIXEL });
    page.mapLoads.push(r.request().url());
    return r.fulfill({ contentType: 'text/html', body: '<p>map</p>' });
  });
  await page.addInitScript(([key, t]) => {
    if (location.port === '47819' && !sessionStorage.seeded) {
      localStorage.setItem(key, t);
      sessionStorage.seeded = '1';
    }
  }, [STORE_KEY, text]);
  await page.goto(APP_URL, { waitUntil: 'domcontentloaded' });  // the page has rendered by then
  return page;
}

// Sends any pending state before closing and waits until the companion holds
// this page's last state (a post already on its way when the flush is asked
// for isn't waited for by it), so that none can land on the next test's.
async function close(page) {
  assert.deepEqual(page.errors, []);
  await page.evaluate(() => ck.flush(false));
  const last = await page.evaluate(() => ck.get().savedAt);  // each change stamps its own
  await waitFor(async () => JSON.parse((await request('/api/state')).body || '{}').savedAt === last);
  await page.context().close();
}

const row = (key) => `#list .row[data-key="${key}"]`;
const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.innerText.replace(/\s+/g, ' ').trim()));
const text = async (page, sel) => (await page.innerText(sel)).replace(/\s+/g, ' ').trim();
const state = (page) => page.evaluate(() => ck.stored());
const rowKeys = (page) => page.$$eval('#list .row', (els) => els.map((e) => Number(e.dataset.key)));
const shop = async (page) => Object.fromEntries((await page.$$eval('#shopList > div', (els) =>
  els.map((e) => [...e.children].map((c) => c.textContent)))).map(([k, v = '']) => [k, v]));

async function toastSays(page, msg) {
  await page.waitForFunction(() => document.querySelector('#toast').classList.contains('show'));
  assert.equal(await text(page, '#toast'), msg);
}

test('without characters: empty selector and card, zero counts, ticking asks for a character first', async () => {
  const page = await openTracker({});
  assert.deepEqual(await texts(page, '#charSel option'), ['No characters yet']);
  assert.equal(await text(page, '#charCard h2'), 'No character');
  assert.match(await text(page, '#charCard'), /Create one to start tracking\./);
  assert.deepEqual(await texts(page, '#tabs [role=tab]'), ['Normal0/55', 'Elite0/58', 'Ultimate0/66']);
  assert.ok(await page.isDisabled('#editChar'));

  await page.click(`${row(1515)} .chk`);
  await toastSays(page, 'Create a character first');
  await page.waitForFunction(() => document.querySelector('#charModal').classList.contains('open'));
  assert.equal(await text(page, '#charModalT'), 'New hardcore character');
  await page.waitForFunction(() => document.activeElement === document.querySelector('#fName'));

  // Markup in a name shows literally everywhere.
  await page.fill('#fName', '  <b>Ann</b> & "Co"  ');
  await page.fill('#fClass', ' Warder ');
  await page.fill('#fLevel', '12');
  await page.click('#charForm [type=submit]');
  assert.ok(!(await page.$eval('#charModal', (e) => e.classList.contains('open'))));
  assert.equal(await text(page, '#charCard h2'), '<b>Ann</b> & "Co"');
  assert.equal(await text(page, '#charCard .char-line'), 'Level 12 · Warder');
  assert.equal(await text(page, '#charCard .sign'), '<');
  assert.deepEqual(await texts(page, '#charSel option'), ['<b>Ann</b> & "Co"']);
  const s = await state(page);
  assert.equal(s.chars.length, 1);
  assert.equal(s.active, s.chars[0].id);
  assert.deepEqual(s.chars[0].done, blankDone());
  await close(page);
});

test('a hand-made character tracked through all three difficulties', async () => {
  const page = await openTracker({ hideDone: true });
  await page.click('#newChar');
  await page.fill('#fName', 'Ilsa');
  await page.click('#charForm [type=submit]');

  // Restore all of Normal from the top of the list: restored rows drop out.
  await page.click('#list .row .chk');
  await page.evaluate(async () => {
    for (let n = 1; n < 55; n++) {
      document.querySelector('#list .row .chk').click();
      await null;  // the list is drawn again once the click's task has run
    }
  });
  assert.equal(await page.$$eval('#list .row', (e) => e.length), 0);
  assert.equal(await page.$$eval('#list .act', (e) => e.length), 8);
  assert.deepEqual(await texts(page, '#list .none'), ['Nothing to show with current filters.'], 'said once, not under each act');
  assert.equal(await page.$$eval('#list .act.complete', (e) => e.length), 8);
  assert.deepEqual(await texts(page, '#list .act .count'), ['9/9', '7/7', '9/9', '7/7', '3/3', '3/3', '11/11', '6/6']);
  assert.equal(await text(page, '#tabs [data-diff=normal]'), 'Normal55/55');
  assert.equal(await text(page, '#dpVal'), '55 / 55');
  assert.equal(await text(page, '#dpSub'), 'At the cap: no character holds more than 55');
  assert.deepEqual(await shop(page), { 'No items left': '', '⚔ Combat cleanses': '0 left' });

  // Elite and Ultimate: campaign points count beyond the cap, the total doesn't.
  await page.click('#hideDone');
  await page.click('#tabs [data-diff=elite]');
  assert.equal(await text(page, '#shopTitle'), 'Still needed on Elite');
  await page.click(`${row(6652)} .chk`);
  await page.click(`${row(1515)} .chk`);
  await page.click('#tabs [data-diff=ultimate]');
  await page.click(`${row(7026)} .chk`);
  await page.click(`${row(7026)} .chk`);
  await page.click(`${row(1368)} .chk`);
  assert.deepEqual(await texts(page, '#tabs [role=tab]'), ['Normal55/55', 'Elite2/58', 'Ultimate1/66']);
  assert.equal(await text(page, '#campVal'), '58');
  assert.equal(await page.$eval('#campBar', (e) => e.style.width), '100%');
  assert.equal(await text(page, '#dpVal'), '55 / 55');
  const shopU = await shop(page);
  assert.equal(shopU['Skeleton Key'], '3 shrines');
  assert.equal(shopU.Riftstone, '1 shrine');

  const s = await state(page);
  const c = s.chars[0];
  assert.equal(Object.keys(c.done.normal).length, 55);
  assert.deepEqual(Object.keys(c.done.elite).sort(), ['1515', '6652']);
  assert.deepEqual(Object.keys(c.done.ultimate), ['1368']);
  assert.equal(s.sel, 1368);
  assert.equal(s.diff, 'ultimate');
  assert.ok(await page.$eval(row(1368), (e) => e.classList.contains('sel') && e.classList.contains('done')));
  assert.equal(await page.getAttribute(`${row(1368)} .chk`, 'aria-label'), 'Unmark ??? Secret shrine restored');
  assert.equal(await page.getAttribute(`${row(1368)} .chk`, 'aria-pressed'), 'true');
  await close(page);
});

test('devotion with hand-kept Crucible points; the bonus never drops below 0', async () => {
  const done = { normal: Object.fromEntries([1515, 7546, 1517].map((k) => [k, 1])), elite: {}, ultimate: {} };
  const page = await openTracker({ chars: [hand('a', 'Ann', { done })], active: 'a' });
  assert.ok(await page.isDisabled('#bonusMinus'));
  await page.evaluate(() => document.querySelector('#bonusMinus').click());
  assert.equal(await text(page, '#bonusVal'), '0');
  for (let n = 0; n < 2; n++) await page.click('#bonusPlus');
  await page.click('#bonusMinus');
  assert.equal(await text(page, '#bonusVal'), '1');
  assert.equal(await text(page, '#crucVal'), '1');
  assert.equal(await text(page, '#crucSub'), 'Bought with tributes · counted by hand under Crucible points');
  assert.equal(await text(page, '#dpVal'), '4 / 55');
  assert.equal(await text(page, '#dpSub'), 'Campaign + Crucible · 51 to the cap of 55');
  assert.equal(await text(page, '.summary .stat .sub'), 'Restorations over all three difficulties');
  // The sub-line's link leads to the counter it names.
  await page.click('#bonusJump');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'bonusPlus');
  assert.equal((await state(page)).chars[0].bonus, 1);
  await close(page);
});

test('tags, masked secret shrines and search', async () => {
  const c = hand('a', 'Ann', { found: { normal: { 1891: 1, 1515: 1 } }, done: { ...blankDone(), normal: { 1515: 1 } } });
  const page = await openTracker({ chars: [c], active: 'a' });
  assert.equal(await page.$(row(6652)), null);
  assert.deepEqual(await texts(page, `${row(1891)} .tag`), ['FOUND']);
  assert.deepEqual(await texts(page, `${row(1515)} .tag`), []);
  assert.deepEqual(await texts(page, `${row(82909)} .tag`), ['FG']);

  await page.click('#tabs [data-diff=elite]');
  assert.deepEqual(await texts(page, `${row(6652)} .tag`), ['Elite & Ultimate', 'FG']);
  await page.click('#tabs [data-diff=ultimate]');
  assert.deepEqual(await texts(page, `${row(7026)} .tag`), ['Ultimate only', 'FG']);
  assert.equal(await text(page, `${row(1368)} .text`),
    'Secret area (hidden) ??? Secret shrine Enable “Show secret areas” to reveal');
  assert.deepEqual(await texts(page, `${row(1368)} .tag`), ['Ultimate only', 'SECRET']);
  assert.ok(!(await page.innerHTML('#list')).includes('Immortal'));

  // The query is matched against the true texts, not the masked ones.
  await page.fill('#search', '  IMMORTAL ');
  assert.deepEqual(await rowKeys(page), [1368]);
  assert.equal(await text(page, `${row(1368)} .name`), '??? Secret shrine');
  await page.fill('#search', 'fight');
  assert.equal((await rowKeys(page)).length, 35);
  assert.deepEqual(await texts(page, '#list .req'), Array(35).fill('⚔ Defeat monsters'));
  await page.click('#tabs [data-diff=elite]');
  await page.fill('#search', 'aether shard');
  assert.deepEqual(await rowKeys(page), [1515, 1517, 1891, 2036, 6652]);
  await page.fill('#search', 'riftstone');
  assert.equal((await rowKeys(page)).length, 0);
  assert.deepEqual(await texts(page, '#list .act .count'), ['0/10', '0/7', '0/10', '0/7', '0/4', '0/3', '0/11', '0/6']);
  assert.deepEqual(await texts(page, '#list .none'), ['Nothing to show with current filters.'], 'said once, not under each act');
  assert.ok(!('search' in (await state(page))));

  // Secrets revealed; the combat filter keeps only combat rows.
  await page.click('#tabs [data-diff=ultimate]');
  await page.fill('#search', '');
  await page.click('#spoilers');
  assert.equal(await text(page, `${row(1368)} .name`), 'Sanctum of the Immortal');
  assert.equal(await text(page, `${row(1368)} .req`), 'Offer: Skeleton Key');
  assert.equal(await text(page, `${row(1927)} .req`), "Offer: Ancient Heart · Blood of Ch'thon · Tainted Brain Matter");
  await page.click('#fightOnly');
  assert.equal((await rowKeys(page)).length, 35);
  const s = await state(page);
  assert.deepEqual([s.spoilers, s.fightOnly, s.hideDone], [true, true, false]);
  await close(page);
});

test('the shop and the expansions owned', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a' });
  const normal = await shop(page);
  assert.equal(normal['Aether Crystal'], '5 shrines');
  assert.equal(normal['Chipped Claw'], '1 shrine');
  assert.equal(normal['⚔ Combat cleanses'], '31 left');
  const names = Object.keys(normal).slice(0, -1);
  assert.deepEqual(names, [...names].sort((a, b) => a.localeCompare(b)));
  assert.equal(await text(page, '#shopTitle'), 'Still needed on Normal');

  await page.click('[data-exp=FG]');
  assert.equal((await shop(page))['Aether Crystal'], '4 shrines');
  assert.deepEqual(await texts(page, '#tabs .count'), ['0/39', '0/39', '0/42']);
  assert.equal(await page.$(row(82909)), null);
  assert.deepEqual((await state(page)).exp, { AoM: true, FG: false, FoA: true });

  await page.click('#tabs [data-diff=ultimate]');
  await page.click('[data-exp=FG]');
  assert.equal((await shop(page))['Skeleton Key'], '4 shrines');
  await close(page);
});

test('synced and fallen characters are read-only', async () => {
  const fallen = hand('f', 'Bram', {
    status: 'fallen', level: 44, deathLevel: 41, cause: 'Slain by Ravager of Minds, SR 40', bonus: 2,
    done: { ...blankDone(), normal: { 1515: 5 } },
  });
  const synced = hand('s', 'Cora', { link: 'main/_Cora', hc: true });
  const page = await openTracker({ chars: [synced, fallen], active: 'f' });
  assert.deepEqual(await texts(page, '#charSel option'), ['† Bram', 'Cora'], 'by name');
  assert.ok(await page.$eval('#charCard', (e) => e.classList.contains('dead')));
  assert.equal(await text(page, '#charCard .badge'), 'Fallen');
  assert.equal(await text(page, '#charCard .char-line'), 'Level 41');
  assert.equal(await text(page, '#lockedNote'),
    '† Bram has fallen (“Slain by Ravager of Minds, SR 40”). This checklist is read-only. See the Hall of the Fallen');
  assert.equal(await page.getAttribute('#lockedNote a', 'href'), '#fallen');

  // A refused check says why under the shrine clicked.
  await page.click(`${row(1515)} .chk`);
  assert.equal(await text(page, `${row(1515)} .row-note`), 'Fallen characters are read-only.');
  await page.evaluate(() => document.querySelector('#bonusPlus').click());
  assert.equal(await text(page, '#bonusVal'), '2');

  await page.selectOption('#charSel', 's');
  assert.equal(await text(page, '#lockedNote'), '');
  assert.equal(await text(page, '#charCard .tag.synced'), 'SYNCED');
  assert.equal(await page.$eval('#charCard .sign img', (e) => e.alt), 'Hardcore');
  await page.click(`${row(7546)} .chk`);
  assert.match(await text(page, `${row(7546)} .row-note`),
    /^This character is synced from your save files, which decide .* restore the shrine in Grim Dawn/);
  assert.equal(await page.locator('#list .row-note').count(), 1);

  const s = await state(page);
  assert.equal(s.active, 's');
  assert.deepEqual(s.chars.map((c) => c.done), [blankDone(), fallen.done]);
  assert.equal(s.chars[1].bonus, 2);
  await close(page);
});

test('folding an act is remembered without a redraw', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a', open: { a2: false } });
  assert.deepEqual(await page.$$eval('#list .act', (els) => els.map((e) => e.open)),
    [true, false, true, true, true, true, true, true]);
  const list = await page.$('#list .act');
  await page.click('#list .act[data-group=a1] > summary');
  await page.waitForFunction(async () => (await ck.stored()).open.a1 === false);
  assert.ok(await list.evaluate((e) => e.isConnected));
  await page.click('#tabs [data-diff=elite]');
  assert.deepEqual((await state(page)).open, { a1: false, a2: false });
  assert.equal(await page.$eval('#list .act[data-group=a1]', (e) => e.open), false);
  await close(page);
});

test('the map card follows the picked shrine and keeps its frame through redraws', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a' });
  assert.equal(await text(page, '#mapHead h3'), 'Select a shrine');
  assert.equal(await page.$('#mapWrap iframe'), null);

  // A shrine in a cave: the frame shows the cave's entrance, the head links the shrine.
  await page.click(`${row(1515)} .map-btn`);
  const frame = await page.waitForSelector('#mapWrap iframe');
  assert.equal(await frame.getAttribute('src'), 'https://www.grimtools.com/map/objects/80');
  assert.equal(await frame.getAttribute('title'), 'Map location of The Burial Cave');
  assert.equal(await frame.getAttribute('referrerpolicy'), 'no-referrer');
  assert.equal(await page.getAttribute('#mapOpen', 'href'), 'https://www.grimtools.com/map/objects/80');
  assert.equal(await page.getAttribute('#mapHead .cave-note a', 'href'), 'https://www.grimtools.com/map/markers/shrines/1515');
  assert.match(await text(page, '#mapHead'), /^The Burial Cave Burial Hill · Act 1 ⛰ This shrine is inside The Burial Cave\./);
  assert.match(await text(page, '#mapHead .map-reqs'), /^Normal: Aether Crystal Elite: Aether Shard Ultimate: Aether Shard$/);
  assert.match(await text(page, '#mapWrap .map-ph'), /open the cave entrance on the Grimtools map ↗/);
  assert.ok(await page.$eval(row(1515), (e) => e.classList.contains('sel')));
  await waitFor(() => page.mapLoads.length === 1);

  // The same shrine again, ticking it and other redraws leave the frame alone.
  await page.click(row(1515));
  await page.click(`${row(1515)} .chk`);
  await page.click('#tabs [data-diff=elite]');
  await page.click('#spoilers');
  assert.ok(await frame.evaluate((e) => e.isConnected));
  assert.equal(page.mapLoads.length, 1);

  // Another shrine, out in the open.
  await page.click(`${row(89871)} .name`);
  const open = await page.waitForSelector('#mapWrap iframe[src$="/map/markers/shrines/89871"]');
  assert.equal(await page.$('#mapHead .cave-note'), null);
  assert.match(await text(page, '#mapWrap .map-ph'), /open this shrine on the Grimtools map ↗/);
  assert.ok(!(await frame.evaluate((e) => e.isConnected)));
  assert.ok(await open.isVisible());

  // A masked secret shrine keeps its secret in the head.
  await page.click('#spoilers');
  await page.click('#tabs [data-diff=ultimate]');
  await page.click(row(1368));
  assert.match(await text(page, '#mapHead'),
    /^\?\?\? Secret shrine Secret area · Act 4 ⛰ This shrine is inside a hidden area\..* Normal: not present Elite: not present Ultimate: \?\?\?$/);
  await close(page);
});

test('with the map offline the card says so, offers the way out, and tries again', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a' });
  page.offline = true;
  await page.click(`${row(89871)} .map-btn`);
  await page.waitForSelector('#mapWrap .map-off');
  assert.equal(await page.$('#mapWrap iframe'), null);
  assert.match(await text(page, '#mapWrap'), /^The map couldn't load: Grimtools can't be reached\. .*open this shrine on the Grimtools map ↗ Try again$/);
  assert.equal(await page.getAttribute('#mapWrap .map-off a', 'href'), 'https://www.grimtools.com/map/markers/shrines/89871');

  page.offline = false;
  await page.click('#mapRetry');
  await page.waitForSelector('#mapWrap iframe[src$="/map/markers/shrines/89871"]');
  await waitFor(() => page.mapLoads.length === 1);
  assert.equal(await page.$('#mapWrap .map-off'), null);
  await close(page);
});

test('on a narrow window, picking a shrine brings the map into view', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a' }, { width: 900, height: 700 });
  await page.click(`${row(1515)} .map-btn`);
  await page.waitForFunction(() => {
    const r = document.querySelector('#mapCard').getBoundingClientRect();
    return r.top < innerHeight && r.bottom > 0;
  });
  await close(page);
});

test('editing the active character', async () => {
  const page = await openTracker({ chars: [hand('a', 'Ann', { cls: 'Warder', level: 20 }), hand('b', 'Bo')] });
  assert.deepEqual(await texts(page, '#charSel option'), ['Choose a character', 'Ann', 'Bo']);
  assert.equal(await text(page, '#charCard h2'), 'No character');
  await page.selectOption('#charSel', 'a');
  await page.click('#editChar');
  assert.equal(await text(page, '#charModalT'), 'Edit character');
  assert.deepEqual(await page.$$eval('#fName, #fClass, #fLevel', (els) => els.map((e) => e.value)), ['Ann', 'Warder', '20']);
  await page.fill('#fName', 'Anna');
  await page.fill('#fLevel', '21');
  await page.click('#charForm [type=submit]');
  assert.equal(await text(page, '#charCard .char-line'), 'Level 21 · Warder');
  const s = await state(page);
  assert.deepEqual(s.chars.map((c) => [c.name, c.level]), [['Anna', 21], ['Bo', 10]]);
  await close(page);
});

// A synced character whose snapshot comes from an encoded save read by the page's own reader.
function syncedSnapshot() {
  const save = GDSave.parse(encodeSave({
    name: 'Morwen', level: 72, masteries: [{ id: '03', level: 40 }, { id: '01', level: 32 }],
    iron: 800, shrines: { normal: [1515, 7546, 1517] },
    equipment: ['records/items/gearhead/a01_head001.dbr'],
    patch: {
      2: { physique: 512, cunning: 210.4, spirit: 330, totalDevotion: 40 },
      16: {
        kills: 900, hitsInflicted: 400, critsInflicted: 50, bossKills: [12, 4, 0], playTime: 7500, crucibleWave: 0,
        perDifficulty: [
          { greatestMonster: 'tagEnemyZombieA01', greatestMonsterLevel: 20, lastMonsterHitBy: 'tagHeroGhostH05' },
          {},
          { lastMonsterHitBy: 'tagBossLokarr' },
        ],
      },
    },
  }));
  return JSON.parse(JSON.stringify(GDSave.snapshot(save)));
}

test('a synced character: devotion from the save, chips and the statistics dialog', async () => {
  const snap = syncedSnapshot();
  const c = hand('m', 'Morwen', {
    cls: 'Witchblade', level: 72, hc: true, link: 'main/_Morwen', bonus: 9, snap,
    done: { ...blankDone(), normal: { 1515: 1, 7546: 1, 1517: 1 } },
    names: { tagBossLokarr: 'Lokarr, Betrayer of Ulgrim' },
  });
  const page = await openTracker({ chars: [c], active: 'm' });
  assert.deepEqual(await texts(page, '#charCard .chip'), ['Soldier 32', 'Occultist 40']);
  assert.deepEqual(await texts(page, '#charCard .char-actions button'), ['View stats', 'View gear', 'Shrines left']);
  assert.deepEqual([await text(page, '#campVal'), await text(page, '#crucVal'), await text(page, '#dpVal')], ['3', '37', '40 / 55']);
  assert.equal(await text(page, '#crucSub'), 'Bought with tributes · from your save');

  await page.click('#charCard [data-stats]');
  await page.waitForFunction(() => document.querySelector('#statsModal').classList.contains('open'));
  assert.equal(await text(page, '#statsT'), 'Morwen');
  assert.equal(await text(page, '#statsSub'), 'Level 72 · Witchblade');
  assert.deepEqual(await texts(page, '#statsBody .chips.large .chip'), ['Soldier Level 32', 'Occultist Level 40']);
  assert.deepEqual(await texts(page, '#statsBody .tile'), ['PHYSIQUE 512', 'CUNNING 210', 'SPIRIT 330']);
  const boxes = await page.$$eval('#statsBody .box', (els) => els.map((b) => [b.querySelector('h4').textContent,
    Object.fromEntries([...b.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]))]));
  assert.deepEqual(boxes.map(([t]) => t), ['Character', 'Combat', 'Hits & potions', 'Exploration & loot', 'Bags & stash']);
  // No shared stash read in this page: its rows are left out.
  assert.deepEqual(boxes[4][1], { 'Items in bags': '0 in 1 bag', 'Items in the stash': '0', 'Stash pages used': '0 of 1' });
  const rows = Object.assign({}, ...boxes.map(([, r]) => r));
  assert.equal(rows.Iron, '800');
  assert.equal(rows['Last difficulty played'], 'Normal');
  assert.equal(rows['Time played'], '2h 5m');
  assert.equal(rows['Bosses killed (N / E / U)'], '12 / 4 / 0');
  assert.equal(rows['Critical hits dealt'], '50 (13%)');
  assert.equal(rows['Monsters killed'], '900');
  assert.ok(!('Best Crucible wave' in rows));
  assert.ok(!('Best Crucible score' in rows));
  assert.deepEqual(await texts(page, '#statsBody .records tbody tr'),
    ['Normal Zombie lvl 20 Ghost', 'Ultimate – Lokarr, Betrayer of Ulgrim']);
  assert.match(await text(page, '#statsFoot'), /^Read from the save file .+\.$/);
  await page.keyboard.press('Escape');
  assert.ok(!(await page.$eval('#statsModal', (e) => e.classList.contains('open'))));
  await close(page);
});

// The list a player checks before each trip, beside the shrines at every
// size: the whole "Still needed" card comes into view without scrolling past
// the shrine list (the side column scrolls on its own; one column puts the
// card first, folded at 400 px), and so do the expansions down to 960 px.
test('"Still needed" can be read beside the list at 1440, 1280, 960 and 400 px, "Expansions you own" down to 960', async () => {
  for (const [width, height] of [[1440, 900], [1280, 800], [960, 1000], [400, 800]]) {
    const page = await openTracker({ chars: [hand('a', 'Ann')], active: 'a' }, { width, height });
    const where = `${width}×${height}`;
    assert.equal(await page.locator('#shopList > div').count() >= 17, true, `${where}: a long list`);
    if (width <= 640) {
      assert.equal(await page.isVisible('#shopCard'), false, `${where}: closed until asked for`);
      await page.click('#shopToggle');
      assert.equal(await page.getAttribute('#shopToggle', 'aria-expanded'), 'true');
      assert.ok((await page.locator('#shopCard').boundingBox()).y < (await page.locator('#list').boundingBox()).y, 'before the list');
    } else {
      assert.equal(await page.isVisible('#shopToggle'), false, `${where}: the card is there, no button for it`);
    }
    for (const card of width > 640 ? ['#shopCard', '#expCard'] : ['#shopCard']) {
      const listTop = await page.$eval('#list', (l) => l.getBoundingClientRect().top + scrollY);
      await page.evaluate((y) => scrollTo(0, y), listTop);
      const seen = await page.$eval(card, (el) => {
        el.scrollIntoView({ block: 'nearest' });
        const r = el.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, y: scrollY };
      });
      assert.ok(seen.top >= -1 && seen.bottom <= height + 1, `${where}: ${card} whole in view (${seen.top}–${seen.bottom})`);
      assert.ok(seen.y <= listTop + 1, `${where}: ${card} without scrolling past the shrines (${seen.y} > ${listTop})`);
    }
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width, `${where}: nothing sticks out sideways`);
    await close(page);
  }
});

test('a rare critical hit still shows its share', async () => {
  const snap = syncedSnapshot();
  const page = await openTracker({ chars: [hand('m', 'Morwen', { hc: true, link: 'main/_Morwen', snap })], active: 'm' });
  for (const [hits, crits, shown] of [[8421, 16, '16 (0.19%)'], [400, 50, '50 (13%)'], [1000000, 3, '3 (<0.01%)'], [500, 0, '0 (0%)']]) {
    await page.evaluate(([h, c]) => { Object.assign(ck.get().chars[0].snap.stats, { hitsInflicted: h, critsInflicted: c }); }, [hits, crits]);
    await page.click('#charCard [data-stats]');
    await page.waitForFunction(() => document.querySelector('#statsModal').classList.contains('open'));
    const row = await page.$$eval('#statsBody dt', (dts) => dts.find((d) => d.textContent === 'Critical hits dealt').nextElementSibling.textContent);
    assert.equal(row, shown, `${crits} of ${hits}`);
    await page.keyboard.press('Escape');
  }
  await close(page);
});
