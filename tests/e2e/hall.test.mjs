// The Hall of the Fallen in web mode over a prepared state: totals, sorting,
// the graves' texts and geometry, epitaphs, and laying to rest.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { root } from '../companion/harness.mjs';
import { launch, newPage, staticHost } from './browser.mjs';

let host;
let browser;
let page;

const DAY = 86400000;
const T0 = Date.UTC(2026, 2, 10, 12);
const empty = () => ({ normal: {}, elite: {}, ultimate: {} });

function fallen(id, name, level, extra = {}) {
  return {
    id, name, cls: '', level, status: 'fallen', created: 1, done: empty(), bonus: 0,
    link: `main/_${name}`, hc: true, diedAt: T0, deathLevel: level, cause: '', ...extra,
  };
}

const perDifficulty = [
  { greatestMonster: 'tagEnemyZombieA01', greatestMonsterLevel: 40 },
  { greatestMonster: 'tagHeroGhostH05', greatestMonsterLevel: 72 },
  { greatestMonster: 'tagBossLoghorrean', greatestMonsterLevel: 72 },
];

const STATE = {
  exp: { AoM: true, FG: false, FoA: true },
  active: 'c',
  chars: [
    fallen('a', 'Aldric', 40, {
      diedAt: T0 - 2 * DAY, cls: 'Warlord (Soldier + Oathkeeper)', killedBy: 'tagEnemyZombieA01',
      done: { normal: { 1515: 1, 6652: 1, 82909: 1 }, elite: { 6652: 1 }, ultimate: {} },
    }),
    fallen('b', 'Bettany Ashgrove', 60, {
      diedAt: T0, buildUrl: 'https://www.grimtools.com/calc/abc',
      snap: { className: 'Ritualist', masteries: [{ id: '06', name: 'Shaman', level: 50 }, { id: '08', name: 'Necromancer', level: 40 }],
        stats: { perDifficulty }, gear: { equipment: [] } },
    }),
    { id: 'c', name: 'Living', cls: '', level: 7, status: 'alive', created: 2, done: empty(), bonus: 0 },
    fallen('d', 'Bettany Ashgro', 50, { diedAt: undefined, link: 'main/_Old#fallen-5', cause: 'Ravaged <by> "minds" & more' }),
  ],
};

async function loadState(state) {
  // Newer than the copy in the store, it takes its place at the reload.
  await page.evaluate((s) => localStorage.setItem('qarn-tracker-v1', JSON.stringify({ ...s, savedAt: Date.now() })), state);
  await page.goto(host.url + '#fallen');
  await page.reload();
  await page.waitForSelector('#graves > *');
}

const names = () => page.$$eval('.grave .g-name', (els) => els.map((e) => e.textContent));
const stats = () => page.$$eval('#hallStats .stat', (els) => els.map((e) => [e.querySelector('.label').textContent, e.querySelector('.value').textContent]));
const grave = (name) => page.locator('.grave', { has: page.locator('.g-name', { hasText: new RegExp(`^${name}$`) }) });

before(async () => {
  host = await staticHost();
  browser = await launch();
  page = await newPage(browser);
  await page.goto(host.url);
});

after(async () => {
  await browser?.close();
  await host?.close();
});

test('with no one fallen the Hall says so', async () => {
  await loadState({ chars: [{ id: 'x', name: 'Living', level: 3, status: 'alive', done: empty() }] });
  assert.equal(await page.textContent('#graves'), 'No one has fallen. Yet.');
  assert.deepEqual(await stats(), [['Fallen', '0'], ['Highest level reached', '–'], ['Average level at death', '–'], ['Still alive', '1']]);
  assert.equal(await page.textContent('#hallCount'), '');
});

test('totals and the three sort orders', async () => {
  await loadState(STATE);
  assert.equal(await page.textContent('#hallCount'), '(3)');
  assert.deepEqual(await stats(), [['Fallen', '3'], ['Highest level reached', '60'], ['Average level at death', '50'], ['Still alive', '1']]);
  assert.equal(await page.inputValue('#hallSort'), 'recent');
  assert.deepEqual(await names(), ['Bettany Ashgrove', 'Aldric', 'Bettany Ashgro'], 'a grave without a date comes last');
  for (const [sort, order] of [
    ['level', ['Bettany Ashgrove', 'Bettany Ashgro', 'Aldric']],
    ['shrines', ['Aldric', 'Bettany Ashgrove', 'Bettany Ashgro']],  // shrines of an unowned expansion count too
  ]) {
    await page.selectOption('#hallSort', sort);
    assert.deepEqual(await names(), order, sort);
    assert.equal((await page.evaluate(() => ck.stored())).hallSort, sort);
  }
  await page.selectOption('#hallSort', 'recent');
});

test('a grave carries its texts', async () => {
  const a = await grave('Aldric').innerText();
  assert.match(a, /Level 40 · Warlord\n/);
  assert.match(a, /Fell Mar 8, 2026/);
  assert.match(a, /4 \/ 55\nDEVOTION POINTS · ALL SOURCES/i);
  assert.match(a, /KILLED BY\s+Zombie/i);
  assert.match(a, /Build on Grimtools/);
  assert.doesNotMatch(a, /View stats|Greatest kill/);

  const b = grave('Bettany Ashgrove');
  assert.match(await b.innerText(), /Level 60 · Ritualist\n/);
  assert.equal(await b.locator('.chip').count(), 2);
  const kill = b.locator('.g-kill');
  assert.equal(await kill.getAttribute('title'), 'Greatest kill: Ghost (level 72)', 'the earlier difficulty wins a tie');
  assert.match(await kill.innerText(), /GREATEST KILL\s+Ghost lvl 72/i);
  assert.equal(await b.locator('.g-ep').innerText(), 'Add how they fell…');
  assert.equal(await b.locator('a.g-btn').getAttribute('href'), 'https://www.grimtools.com/calc/abc');
  assert.deepEqual(await b.locator('.g-btn').allInnerTexts(), ['View stats', 'View gear', 'View build ↗', '✎']);
  assert.equal(await b.locator('.g-rest').getAttribute('aria-label'), 'Lay Bettany Ashgrove to rest');
  await b.locator('[data-stats]').click();
  assert.equal(await page.textContent('#statsT'), 'Bettany Ashgrove');
  await page.keyboard.press('Escape');

  const d = grave('Bettany Ashgro');
  assert.match(await d.innerText(), /Fell Unknown date/);
  assert.equal(await d.locator('.g-ep').innerText(), '“Ravaged <by> "minds" & more”');
  assert.equal(await d.locator('.g-ep').getAttribute('title'), 'Ravaged <by> "minds" & more (click to edit)');

  // A name longer than 14 characters is carved smaller.
  assert.equal(await b.locator('.g-name.long').count(), 1);
  assert.equal(await d.locator('.g-name.long').count(), 0);
});

test('the carving scales with the stone', async () => {
  for (const width of [1440, 900, 360]) {
    await page.setViewportSize({ width, height: 900 });
    const g = await page.locator('.grave').first().boundingBox();
    const p = await page.locator('.grave .g-panel').first().boundingBox();
    const name = await page.locator('.grave .g-name').first().evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
    assert.ok(Math.abs(g.height / g.width - 1020 / 680) < 0.01, `shape at ${width}`);
    assert.ok(g.width <= 440 && (g.width >= 380 || width < 420), `width ${g.width} at ${width}`);
    const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1.5, `${what}: ${a} vs ${b} at ${width}`);
    near(p.x - g.x, 0.185 * g.width, 'panel left');
    near(g.x + g.width - (p.x + p.width), 0.18 * g.width, 'panel right');
    near(p.y - g.y, 0.44 * g.height, 'panel top');
    near(g.y + g.height - (p.y + p.height), 0.134 * g.height, 'panel bottom');
    near(name, 0.046 * g.width, 'long name size');
  }
  await page.setViewportSize({ width: 1440, height: 920 });
});

test('a long epitaph with a greatest kill and a killer: the grave grows and cuts no line', async () => {
  const cause = 'Torn apart by the Ravager of Minds at the gate of the Necropolis, all the way, twice over.';
  assert.equal(cause.length, 90);
  const tall = fallen('t', 'Tamsin', 70, { cause, killedBy: 'tagEnemyZombieA01', snap: { className: 'Ritualist', stats: { perDifficulty } } });
  await page.evaluate((c) => ck.update((s) => { s.chars.unshift(c); }), tall);
  for (const width of [1440, 400]) {
    await page.setViewportSize({ width, height: 900 });
    const g = grave('Tamsin');
    const cut = await g.evaluate((el) => [...el.querySelectorAll('.g-panel, .g-panel > *')]
      .filter((e) => (getComputedStyle(e).overflow !== 'visible' && e.scrollHeight > e.clientHeight + 1)
        || e.getBoundingClientRect().bottom > el.getBoundingClientRect().bottom)
      .map((e) => `${e.className} ${e.clientHeight}/${e.scrollHeight}`));
    assert.deepEqual(cut, [], `nothing cut at ${width}`);
    const lines = await g.evaluate((el) => [...el.querySelectorAll('.g-kill')].map((k) => k.getBoundingClientRect().height));
    const size = await g.locator('.g-kill').first().evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
    assert.equal(lines.length, 2);
    assert.ok(lines.every((h) => h >= size * 1.2), `greatest kill and killer a whole line each (${lines} px) at ${width}`);
    const [box, other] = [await g.boundingBox(), await grave('Aldric').boundingBox()];
    assert.ok(box.height >= other.height, `the stone is at least its usual height at ${width}`);
  }
  await page.setViewportSize({ width: 1440, height: 920 });
  await page.evaluate(() => ck.update((s) => { s.chars = s.chars.filter((c) => c.id !== 't'); }));
});

test('an epitaph is written with Enter, kept on leaving, and dropped with Escape', async () => {
  const line = () => grave('Bettany Ashgrove').locator('.g-ep');
  await line().click();
  const input = grave('Bettany Ashgrove').locator('input');
  assert.equal(await input.getAttribute('placeholder'), 'e.g. Slain by Ravager of Minds, SR 40');
  assert.equal(await input.getAttribute('aria-label'), 'How Bettany Ashgrove fell');
  const left = grave('Bettany Ashgrove').locator('.g-ep-left');
  assert.equal(await left.innerText(), '90 left');
  // Past the limit nothing is cut: Enter and leaving keep the field open and say so.
  const long = 'Torn apart by the Ravager of Minds at the gate of the Necropolis, the whole way through, twice!';
  await input.fill(long);
  assert.equal(await left.innerText(), `${long.length - 90} too many: 90 characters at most`);
  await input.press('Enter');
  await page.click('.hall-head h1');
  assert.equal(await input.inputValue(), long);
  assert.equal(await page.evaluate(() => ck.get().chars.find((c) => c.id === 'b').cause), '');
  await input.fill('  Shattered by Mogdrogen  ');
  assert.equal(await left.innerText(), '68 left');
  await input.press('Enter');
  assert.equal(await line().innerText(), '“Shattered by Mogdrogen”');
  // The editor opens on the current epitaph.
  await line().click();
  assert.equal(await input.inputValue(), 'Shattered by Mogdrogen');
  await input.press('Escape');

  // Escape drops the edit and closes no dialog.
  await line().click();
  await input.fill('never kept');
  await page.evaluate(() => document.querySelector('#backupModal').classList.add('open'));
  await input.press('Escape');
  assert.equal(await line().innerText(), '“Shattered by Mogdrogen”');
  assert.equal(await page.isVisible('#backupModal'), true);
  await page.evaluate(() => document.querySelector('#backupModal').classList.remove('open'));

  // Leaving the field keeps the text; an emptied epitaph falls back.
  await line().click();
  await input.fill('');
  await page.click('.hall-head h1');
  assert.equal(await line().innerText(), 'Add how they fell…');
  const a = grave('Aldric');
  await a.locator('.g-ep').click();
  await a.locator('input').fill('Slain at the gate');
  await page.click('.hall-head h1');
  assert.equal(await a.locator('.g-ep').innerText(), '“Slain at the gate”');
  assert.equal(await page.evaluate(() => ck.get().chars.find((c) => c.id === 'a').cause), 'Slain at the gate');

  // Leaving the field for a grave's button keeps the text, and the button works at the first click.
  await a.locator('.g-ep').click();
  await a.locator('input').fill('Slain at the gate, twice');
  await grave('Bettany Ashgro').locator('.g-rest').click();
  assert.equal(await page.isVisible('#delModal'), true);
  assert.equal(await a.locator('.g-ep').innerText(), '“Slain at the gate, twice”');
  await page.click('#delModal [data-close]');
});

test('laying to rest removes the grave and keeps sync from bringing it back', async () => {
  await page.evaluate(() => ck.update((s) => { s.active = 'b'; }));
  await grave('Bettany Ashgrove').locator('.g-rest').click();
  assert.equal(await page.textContent('#delT'), 'Lay Bettany Ashgrove to rest?');
  await page.click('#delModal [data-close]');
  assert.equal(await page.locator('.grave').count(), 3, 'Cancel keeps it');

  await grave('Bettany Ashgrove').locator('.g-rest').click();
  await page.click('#delConfirm');
  assert.equal(await page.textContent('#toast'), 'Bettany Ashgrove has been laid to rest');
  assert.equal(await page.isVisible('#delModal'), false);
  assert.deepEqual(await names(), ['Aldric', 'Bettany Ashgro']);
  assert.equal(await page.evaluate(() => ck.get().active), 'c', 'the first living character takes the selection');
  assert.deepEqual(await page.evaluate(() => ck.get().removedGraves), ['main/_Bettany Ashgrove']);

  // A grave link's folder belongs to another character: nothing is listed.
  await grave('Bettany Ashgro').locator('.g-rest').click();
  assert.equal(await page.textContent('#delNote'), "Game sync won't bring them back, even while the save is still in your character list.");
  await page.click('#delConfirm');
  assert.deepEqual(await page.evaluate(() => ck.get().removedGraves), ['main/_Bettany Ashgrove']);
  assert.equal(await page.textContent('#hallCount'), '(1)');
  assert.deepEqual(page.errors, []);
});

test('the nemesis board ranks the killers of a table of graves; a victim opens its grave', async () => {
  await loadState({
    chars: [
      fallen('z1', 'Zed', 30, { diedAt: T0 - DAY, killedBy: 'tagEnemyZombieA01' }),
      // The killer named in English where this victim's gear lookup found it.
      fallen('z2', 'Zora', 45, { diedAt: T0, killedBy: 'tagEnemyZombieA01', names: { tagEnemyZombieA01: 'Rotting Husk' },
        snap: { className: 'Witch Hunter', lastDifficulty: 'Elite' } }),
      fallen('u1', 'Unnamed', 12, { diedAt: T0 - 2 * DAY }),
      fallen('g1', 'Gerd', 70, { diedAt: T0 - 3 * DAY, killedBy: 'tagHeroGhostH05' }),
    ],
  });
  const rows = await page.$$eval('#nemesis .nem-row', (els) => els.map((e) => [
    e.querySelector('.nem-name').innerText, [...e.querySelectorAll('.nem-victims li')].map((li) => li.innerText)]));
  assert.deepEqual(rows, [
    ['Rotting Husk took 2 characters', ['Zora · Level 45 · Witch Hunter · Elite · Fell Mar 10, 2026', 'Zed · Level 30 · Fell Mar 9, 2026']],
    ['Ghost took 1 character', ['Gerd · Level 70 · Fell Mar 7, 2026']],
    ['Unknown took 1 character', ['Unnamed · Level 12 · Fell Mar 8, 2026']],  // after every named killer of its count
  ]);
  await page.screenshot({ path: path.join(root, 'screenshots', 'hall-nemesis-web.png'), fullPage: true });
  await page.click('#nemesis [data-victim="g1"]');
  await page.waitForFunction(() => document.activeElement?.dataset.grave === 'g1');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('g-lit')), true);
  assert.deepEqual(page.errors, []);
});
