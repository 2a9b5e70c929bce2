// "All characters"'s pure parts: the rows per character, their sort and
// filter, who is closest and the shrine most lack, the offerings with what
// each mode holds (the shared stash and storage once per mode) and the
// shortfall.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

const A = await loadModules(['all/rows.js', 'all/offerings.js', 'left/shrines.js', 'tracker/catalogue.js', 'tracker/shop.js']);
const ALL = { exp: { AoM: true, FG: true, FoA: true }, spoilers: false };
const BASE = { exp: {}, spoilers: false };
const plain = (v) => JSON.parse(JSON.stringify(v));
const keys = (list) => Object.fromEntries(list.map((k) => [k, 1]));
const shown = (diff, opts) => A.visibleShrines(diff, opts).map((s) => s.id);

// Characters: a name, a mode, the shrines restored per difficulty.
function char(id, name, { hc = true, link = 'main/_' + name, level = 10, played = 0, done = {}, unlocked } = {}) {
  return {
    id, name, cls: name === 'Ash' ? 'Warlord' : '', level, hc, link, status: 'alive', lastSync: played,
    done: { normal: keys(done.normal || []), elite: keys(done.elite || []), ultimate: keys(done.ultimate || []) },
    snap: unlocked === undefined ? undefined : { devotionUnlocked: unlocked },
  };
}

test('a row per character: shrines left per difficulty and the devotion points they would bring under the cap', () => {
  const allNormal = shown('normal', BASE);
  const cases = [
    // character, options, [left, points] on normal, elite, ultimate
    [char('a', 'Fresh'), BASE, [[28, 28], [28, 28], [28, 28]]],
    [char('b', 'Fresh'), ALL, [[55, 55], [58, 55], [62, 55]]],
    // 40 unlocked by the save: 15 to the cap, so no difficulty brings more.
    [char('c', 'Mid', { done: { normal: allNormal.slice(0, 20) }, unlocked: 40 }), BASE, [[8, 8], [28, 15], [28, 15]]],
    [char('d', 'Capped', { done: { normal: allNormal }, unlocked: 55 }), BASE, [[0, 0], [28, 0], [28, 0]]],
  ];
  for (const [c, opts, want] of cases) {
    const row = A.charRow(c, opts);
    assert.deepEqual(['normal', 'elite', 'ultimate'].map((d) => [row.per[d].left, row.per[d].points]), want, c.id);
  }
  // A hand-tracked character is one of the tracker's own: hardcore. A synced save says its mode.
  assert.deepEqual([char('h', 'H', { hc: false, link: '' }), char('s', 'S', { hc: false }), char('x', 'X')].map(A.modeOf), ['hc', 'sc', 'hc']);
  assert.deepEqual(A.livingOf([char('a', 'A'), { ...char('b', 'B'), status: 'fallen' }, null, { ...char('c', 'C'), sample: true }]).map((c) => c.id), ['a']);
});

const normal = shown('normal', BASE);
const CHARS = [
  char('h1', 'Hera', { played: 300, level: 60, done: { normal: normal.slice(0, 25) } }),
  char('h2', 'Ash', { played: 100, level: 80, done: { normal: normal.slice(0, 10), elite: normal.slice(0, 5) } }),
  char('s1', 'Sol', { hc: false, played: 400, level: 30, done: { normal: normal.slice(0, 25) } }),
  char('s2', 'Bryn', { hc: false, played: 200, level: 5 }),
];
const ROWS = CHARS.map((c) => A.charRow(c, BASE));
const names = (rows) => rows.map((r) => r.name);

test('rows sort by every column either way, ties by name, and filter by mode and text', () => {
  const cases = [
    [{ key: 'played', dir: -1 }, ['Sol', 'Hera', 'Bryn', 'Ash']],
    [{ key: 'name', dir: 1 }, ['Ash', 'Bryn', 'Hera', 'Sol']],
    [{ key: 'level', dir: -1 }, ['Ash', 'Hera', 'Sol', 'Bryn']],
    [{ key: 'normal', dir: 1 }, ['Hera', 'Sol', 'Ash', 'Bryn']],
    [{ key: 'elite', dir: 1 }, ['Ash', 'Bryn', 'Hera', 'Sol']],
    [{ key: 'mode', dir: 1 }, ['Ash', 'Hera', 'Bryn', 'Sol']],
    [{ key: 'cls', dir: -1 }, ['Ash', 'Bryn', 'Hera', 'Sol']],
    [{ key: 'bogus' }, ['Sol', 'Hera', 'Bryn', 'Ash']],
  ];
  for (const [sort, want] of cases) assert.deepEqual(names(A.sortRows(ROWS, sort)), want, JSON.stringify(sort));
  const filters = [
    [{ mode: 'all', text: '' }, ['Hera', 'Ash', 'Sol', 'Bryn']],
    [{ mode: 'hc', text: '' }, ['Hera', 'Ash']],
    [{ mode: 'sc', text: '' }, ['Sol', 'Bryn']],
    [{ mode: 'all', text: ' WAR ' }, ['Ash'], 'the class counts'],
    [{ mode: 'sc', text: 'he' }, []],
  ];
  for (const [filter, want] of filters) assert.deepEqual(names(A.filterRows(ROWS, filter)), want, JSON.stringify(filter));
});

test('who is closest per difficulty, with ties and those done, and the shrine most lack', () => {
  const done = A.charRow(char('d', 'Done', { done: { normal } }), BASE);
  const cases = [
    // rows, difficulty, closest names, left, done names
    [ROWS, 'normal', ['Hera', 'Sol'], 3, []],
    [ROWS, 'elite', ['Ash'], 23, []],
    [[...ROWS, done], 'normal', ['Hera', 'Sol'], 3, ['Done']],
    [[done], 'normal', [], 0, ['Done']],
  ];
  for (const [rows, diff, want, left, finished] of cases) {
    const near = A.closest(rows, diff);
    assert.deepEqual([names(near.rows), near.left, names(near.done)], [want, left, finished], `${diff} of ${names(rows)}`);
  }
  // Bryn has restored nothing, so the first shrine that no one else restored either, and that all four lack.
  const lack = A.mostLacked(ROWS, 'normal', BASE);
  assert.deepEqual([lack.s.id, lack.n, lack.of], [normal[25], 4, 4]);
  assert.deepEqual(A.mostLacked(ROWS.slice(0, 2), 'elite', BASE).s.id, normal[5], 'Ash restored the first five on Elite');
  assert.equal(A.mostLacked([done], 'normal', BASE), null);
  const line = A.closestLine(ROWS, 'normal', 'Normal', BASE);
  assert.equal(line.near, 'Normal: Hera and Sol are closest, 3 shrines left each');
  assert.match(line.lacked, /^Most lacked: .+ \(.+, Act \d\), by all 4$/);
  assert.equal(A.closestLine([done], 'normal', 'Normal', BASE).near, 'Normal: every listed character has restored every shrine.');
});

// Held records as `heldCounts` and `accountHeld` give them: where, by lower-case name.
const held = (where) => ({ counts: new Map(Object.entries(where).map(([k, v]) => [k, Object.values(v).reduce((a, b) => a + b, 0)])), where: new Map(Object.entries(where)) });
const OWN = {
  h1: held({ 'aether crystal': { bags: 30, stash: 5, shared: 2, storage: 120 } }),
  h2: held({ 'aether crystal': { shared: 2, storage: 120 }, 'chipped claw': { stash: 1, shared: 2 } }),
  s1: held({ 'aether crystal': { bags: 400, shared: 500 } }),
  s2: held({ 'aether crystal': { shared: 500 }, 'scavenged plating': { bags: 7 } }),
};
const ACCOUNT = {
  hc: held({ 'aether crystal': { shared: 2, storage: 120 }, 'chipped claw': { shared: 2 } }),
  sc: held({ 'aether crystal': { shared: 500 } }),
};
const heldOf = (c) => OWN[c.id];
const account = (m) => ACCOUNT[m];

test('offerings across the listed characters: shrines wanting each, the mode\'s account once, each character\'s own by name', () => {
  const fresh = [char('h1', 'Hera'), char('h2', 'Ash'), char('s1', 'Sol', { hc: false }), char('s2', 'Bryn', { hc: false })].map((c) => A.charRow(c, BASE));
  const { list, known } = A.offerings(fresh, ['normal'], BASE, heldOf, account);
  assert.deepEqual(plain(known), { hc: true, sc: true });
  const row = (name) => plain(list.find((o) => o.name === name));
  const who = (m) => m.chars.map((x) => [x.c.name, x.bags, x.stash]);
  const crystal = row('Aether Crystal');
  // Four shrines of the base game on Normal ask for a crystal: per character.
  assert.equal(crystal.shrines, 16);
  const [hc, sc] = crystal.modes;
  assert.deepEqual([hc.mode, hc.shrines, hc.shared, hc.storage, who(hc), hc.total], ['hc', 8, 2, 120, [['Hera', 30, 5]], 157],
    'the hardcore stash and storage once, not once per character');
  assert.deepEqual([sc.mode, sc.shrines, sc.shared, sc.storage, who(sc), sc.total], ['sc', 8, 500, 0, [['Sol', 400, 0]], 900]);
  const claw = row('Chipped Claw');
  assert.deepEqual(claw.modes.map((m) => [m.mode, m.total, who(m)]), [['hc', 3, [['Ash', 0, 1]]], ['sc', 0, []]]);
  assert.deepEqual(row('Scavenged Plating').modes.map((m) => [m.mode, m.total]), [['hc', 0], ['sc', 7]]);
  assert.deepEqual(list.map((o) => o.name), [...list.map((o) => o.name)].sort((a, b) => a.localeCompare(b)));
  // The shortfall: per mode, what it holds none of and the shrines that want them.
  const short = A.shortfall(list);
  assert.ok(short.hc.names.includes('Scavenged Plating') && !short.hc.names.includes('Chipped Claw') && !short.hc.names.includes('Aether Crystal'));
  assert.ok(short.sc.names.includes('Chipped Claw') && !short.sc.names.includes('Scavenged Plating'));
  assert.equal(short.sc.shrines, list.reduce((n, o) => n + (o.modes.find((m) => m.mode === 'sc' && m.total === 0)?.shrines || 0), 0));
});

test('offerings follow the listed characters and the difficulty, and without counts tell no totals', () => {
  const rows = [char('h1', 'Hera'), char('s1', 'Sol', { hc: false })].map((c) => A.charRow(c, BASE));
  const crystal = (list) => list.find((o) => o.name === 'Aether Crystal');
  const cases = [
    // rows, difficulties, shrines wanting crystals, modes
    [rows, ['normal'], 8, ['hc', 'sc']],
    [rows.slice(0, 1), ['normal'], 4, ['hc']],
    [rows, ['elite'], undefined, []],
    [rows, ['normal', 'elite', 'ultimate'], 8, ['hc', 'sc']],
  ];
  for (const [r, diffs, n, modes] of cases) {
    const o = crystal(A.offerings(r, diffs, BASE, heldOf, account).list);
    assert.deepEqual([o?.shrines, o ? o.modes.map((m) => m.mode) : []], [n, modes], `${names(r)} on ${diffs}`);
  }
  const all = A.offerings(rows, ['normal', 'elite', 'ultimate'], BASE, heldOf, account).list;
  assert.equal(all.find((o) => o.name === 'Aether Shard').shrines, 16, 'four on Elite and four on Ultimate, for each');
  // Without the game data (or names still coming) the mode's counts can't be told.
  const { list, known } = A.offerings(rows, ['normal'], BASE, (c) => (c.id === 's1' ? { pending: true } : heldOf(c)), (m) => (m === 'hc' ? { needsGear: true } : account(m)));
  assert.deepEqual(plain(known), { hc: false, sc: false });
  assert.deepEqual(crystal(list).modes.map((m) => m.total), [null, null]);
  assert.deepEqual(plain(A.shortfall(list)), {});
  assert.deepEqual(A.modesOf(rows.slice(1)), ['sc']);
});
