// The character save reader on saves built by the test encoder.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { encodeSave, item, masterySkill, uidBytes } from '../encoders/save-encoder.mjs';

const page = await loadModules(['tracker/catalogue.js']);
const GDSave = page.GDSave;
const UID_TO_SHRINE = page.UID_TO_SHRINE;
// The page's objects come from another realm; copy them into this one to compare.
const plain = structuredClone;
const parse = (buf) => plain(GDSave.parse(buf));
const resolve = (save, known, force) => plain(GDSave.resolve(save, known, force));

function parseErr(buf) {
  try {
    GDSave.parse(buf);
  } catch (e) {
    return e.message;
  }
  return 'parsed';
}

test('header failures end the parse with their texts', () => {
  const valid = encodeSave({ blocks: [] });
  const cases = [
    ['three bytes', valid.slice(0, 3), 'unexpected end of file at 0'],
    ['wrong magic', encodeSave({ magic: 0x58434448 }), 'not a Grim Dawn character file'],
    ['seed word only', valid.slice(0, 4), 'unexpected end of file at 4'],
    ['name too long', encodeSave({ name: 'x'.repeat(4097) }), 'bad name length 4097'],
    ['class tag too long', encodeSave({ tag: 'x'.repeat(5000) }), 'bad string length 5000'],
    ['cut in the character id', valid.slice(0, valid.length - 1), 'unexpected end of file at ' + (valid.length - 16)],
    ['block beyond the file', encodeSave({ blocks: [{ id: 1, length: 1000 }] }), 'block 1 runs past end of file'],
  ];
  for (const [what, buf, msg] of cases) assert.equal(parseErr(buf), msg, what);
  // The longest lengths allowed still read.
  assert.equal(GDSave.parse(encodeSave({ name: 'n'.repeat(4096), blocks: [] })).name.length, 4096);
});

test('the expansion byte exists from header version 2 on', () => {
  const v1 = GDSave.parse(encodeSave({ headerVersion: 1, expansionByte: 3, blocks: { 1: {} } }));
  assert.equal('expansionByte' in v1, false);
  assert.equal(v1.info.version, 5);
  const v2 = GDSave.parse(encodeSave({ headerVersion: 2, expansionByte: 3, blocks: { 1: {} } }));
  assert.equal(v2.expansionByte, 3);
});

test('the header decodes under any seed, with wide characters in the name', () => {
  for (const seed of [0, 1, 0x2a17c3d1, 0xffffffff]) {
    const save = parse(encodeSave({
      seed, name: 'Ænna Łódź', male: 0, tag: 'tagSkillClassName0205', level: 77, hardcore: false, blocks: [],
    }));
    assert.deepEqual(
      [save.name, save.male, save.tag, save.level, save.hardcore, save.dataVersion, save.blocks],
      ['Ænna Łódź', 0, 'tagSkillClassName0205', 77, false, 8, []]);
  }
});

// Block cases: a body that breaks one block must leave the blocks around it
// readable, because the reader rewinds and steps over the whole body.
const info = { id: 1, iron: 4242 };
const tailOk = (save) => save.info && save.info.iron === 4242;
const BLOCK_CASES = [
  ['an unknown block is stepped over', [{ id: 10, raw: [9, 8, 7, 6, 5] }, info], undefined],
  ['an unknown block of any length', [{ id: 99, raw: new Uint8Array(3000).fill(0xa5) }, info], undefined],
  ['a body shorter than its fields', [{ id: 2, body: [['int', 8], ['int', 5]] }, { id: 99, raw: new Uint8Array(80) }, info],
    ['block 2: overran block']],
  ['shrine list too long', [{ id: 17, body: [['int', 2], ['int', 0], ['int', 5001]] }, info],
    ['block 17: bad shrine list size 5001']],
  ['respawn list too long', [{ id: 5, body: [['int', 1], ['int', 20001]] }, info], ['block 5: bad list size 20001']],
  ['marker list too long', [{ id: 7, body: [['int', 1], ['int', 0], ['int', 0], ['int', 20001]] }, info],
    ['block 7: bad list size 20001']],
  ['skill count too high', [{ id: 8, count: 2001 }, info], ['block 8: bad skill count']],
  ['sack count too high', [{ id: 3, sackCount: 101, sacks: [] }, info], ['block 3: bad sack count']],
  ['stash page count too high', [{ id: 4, pageCount: 101, pages: [] }, info], ['block 4: bad stash page count']],
  ['a string too long in a block', [{ id: 8, list: [{ name: 'x'.repeat(4097) }] }, info],
    ['block 8: bad string length 4097']],
  ['two broken blocks, warnings in file order',
    [{ id: 8, count: 2001 }, { id: 17, body: [['int', 2], ['int', 6000]] }, info],
    ['block 8: bad skill count', 'block 17: bad shrine list size 6000']],
];

test('a failing block becomes a warning and the next block still decodes', () => {
  for (const [what, blocks, warnings] of BLOCK_CASES) {
    const save = parse(encodeSave({ blocks }));
    assert.deepEqual(save.warnings, warnings, what);
    assert.deepEqual(save.blocks, blocks.map((b) => b.id), what);
    assert.ok(tailOk(save), what + ': the block after it');
  }
});

test('a nested block past the file fails its block', () => {
  // Last in the file: once a nested block is broken, the blocks after it can't
  // be found again (its length and end words were fed to the key by the skip).
  const save = parse(encodeSave({ blocks: [info, { id: 4, body: [['int', 6], ['int', 1], ['int', 0], ['next', 1e6]] }] }));
  assert.deepEqual(save.warnings, ['block 4: block runs past end of file']);
  assert.ok(tailOk(save));
});

test('blocks 5 to 8 and 17 keep their lists', () => {
  const u = (n) => uidBytes(new Uint8Array(16).fill(n));
  const save = parse(encodeSave({
    blocks: [
      { id: 5, version: 3, lists: [[u(1), u(2)], [], [u(3)]], current: [u(4), u(5), u(6)] },
      { id: 6, lists: [[], [u(7)], []] },
      { id: 7, lists: [[u(8)], [], []] },
      { id: 8, version: 8, list: [{ name: 'records/skills/a.dbr', level: 12, devotionLevel: 3 }], masteriesAllowed: 7 },
      { id: 17, version: 4, lists: [[u(9)], [], [], [], [], [u(10), u(11)]] },
    ],
  }));
  const firsts = (lists) => lists.map((l) => l.map((x) => x[0]));
  assert.equal(save.respawns.version, 3);
  assert.deepEqual(firsts(save.respawns.lists), [[1, 2], [], [3]]);
  assert.deepEqual(firsts([save.respawns.current]), [[4, 5, 6]]);
  assert.deepEqual(firsts(save.rifts.lists), [[], [7], []]);
  assert.deepEqual(firsts(save.markers.lists), [[8], [], []]);
  assert.deepEqual(firsts(save.shrineLists), [[9], [], [], [], [], [10, 11]]);
  assert.equal(save.shrineVersion, 4);
  assert.deepEqual(save.skills, {
    version: 8, masteriesAllowed: 7,
    list: [{ name: 'records/skills/a.dbr', level: 12, enabled: 1, devotionLevel: 3, devotionExp: 0,
      sublevel: 0, active: 0, transition: 0 }],
  });
});

test('gear: the item layouts of each version, the older ones tried in turn', () => {
  const helm = item({ base: 'records/items/head.dbr', prefix: 'p', relic: 'r', augment: 'a', relicLevel: 2, stack: 1,
    ascendant: 'records/items/lootaffixes/ascendant/a001.dbr', ascendantUnused: 'x', seedRerolls: 3, affixRerolls: 4 });
  const cases = [
    ['v4, no extra words (first try)', 4, 0],
    ['v4, extra words (second try)', 4, 4],
    ['v10, extra words (second try)', 10, 4],
    ['v11, the current record', 11, 0],
  ];
  for (const [what, version, extraWords] of cases) {
    const save = parse(encodeSave({
      blocks: [{ id: 3, version, extraWords, useAlt: true, equipment: [helm],
        weapons: [[{ base: 'sword' }, null], [null, { base: 'shield' }]],
        sacks: [{ items: [helm, helm] }, {}] }, info],
    }));
    assert.equal(save.warnings, undefined, what);
    assert.equal(save.gear.version, version, what);
    assert.equal(save.gear.useAlt, true, what);
    assert.equal(save.gear.equipment[0].relicLevel, 2, what);
    assert.equal(save.gear.equipment[0].ascendant, version >= 11 ? helm.ascendant : undefined, what);
    assert.equal(save.bags[0].items[1].stack, 1, what);
    assert.deepEqual(save.gear.weapons.map((p) => p.map((x) => x.base)), [['sword', ''], ['', 'shield']], what);
    assert.ok(tailOk(save), what);
  }
});

test('gear that fits neither layout is left out with the second try\'s reason', () => {
  const cases = [
    [{ id: 3, version: 11, extraWords: 0, tail: [0, 0, 0] }, /^block 3: gear not read \(item layout mismatch\)$/],
    // The second try reads misaligned strings: its own reason is given.
    [{ id: 3, version: 4, tail: [0, 0, 0] }, /^block 3: gear not read \(bad string length \d+\)$/],
    [{ id: 3, version: 12, sacks: [{ items: [{ base: 'a' }] }, {}] },
      /^block 3: written by a newer Grim Dawn than this tracker knows: update Cairnkeeper$/],
  ];
  for (const [block, warning] of cases) {
    const save = parse(encodeSave({ blocks: [block, info] }));
    assert.equal(save.warnings.length, 1);
    assert.match(save.warnings[0], warning);
    assert.equal(save.gear, undefined);
    assert.ok(tailOk(save));
  }
  const empty = parse(encodeSave({ blocks: [{ id: 3, hasInventory: 0, tail: [1, 2, 3] }, info] }));
  assert.equal(empty.gear, undefined);
  assert.equal(empty.warnings, undefined);
  assert.equal(GDSave.snapshot(empty).gear, null);
});

test('bags and stash pages: items with their places; a damaged one is a warning and the others read', () => {
  const crystal = { base: 'records/items/materia/compa_aethercrystal.dbr', stack: 12 };
  const sword = { base: 'records/items/sword.dbr', prefix: 'p', seed: 7, stack: 1 };
  const full = Array.from({ length: 180 }, (_, i) => ({ ...crystal, x: i % 10, y: (i / 10) | 0 }));
  const cases = [
    ['empty bag and page', [{}], [{ width: 8, height: 16 }], [[]], [[]], []],
    ['items placed by cell and by float', [{ items: [{ ...crystal, x: 3, y: 4 }, sword] }],
      [{ items: [{ ...crystal, x: 1.5, y: 2 }] }], [[[crystal.base, 12, 3, 4], [sword.base, 1, 0, 0]]],
      [[[crystal.base, 12, 1.5, 2]]], []],
    ['a full page', [], [{ items: full }], [], [full.map((it) => [it.base, 12, it.x, it.y])], []],
    // Items with the 4 extra words: the second layout is tried per container.
    ['the newer item layout', [{ items: [sword], extraWords: 4 }], [{ items: [crystal], extraWords: 4 }],
      [[[sword.base, 1, 0, 0]]], [[[crystal.base, 12, 0, 0]]], []],
    ['a bag whose items overrun it, between two good ones',
      [{ items: [sword] }, { items: [sword], count: 2 }, { items: [crystal] }], [{}],
      [[[sword.base, 1, 0, 0]], [], [[crystal.base, 12, 0, 0]]], [[]],
      [/^block 3: bag 2 not read \(.+\)$/]],
    ['a page with bytes after its items', [], [{ items: [crystal], tail: [1, 2, 3] }, { items: [sword] }],
      [], [[], [[sword.base, 1, 0, 0]]], [/^block 4: stash page 1 not read \(item layout mismatch\)$/]],
    ['an absurd item count', [{ count: 5001 }], [], [[]], [], [/^block 3: bag 1 not read \(bad item count 5001\)$/]],
  ];
  const places = (containers) => containers.map((c) => c.items.map((it) => [it.base, it.stack, it.x, it.y]));
  for (const [what, sacks, pages, bags, stash, warnings] of cases) {
    const save = parse(encodeSave({ blocks: [{ id: 3, sacks, equipment: [sword] }, { id: 4, pages }, info] }));
    assert.deepEqual(places(save.bags), bags, what);
    assert.deepEqual(places(save.stash.pages), stash, what);
    assert.equal((save.warnings || []).length, warnings.length, what);
    warnings.forEach((w, i) => assert.match(save.warnings[i], w, what));
    // The equipment after the bags, and the blocks after both, still read.
    assert.equal(save.gear.equipment[0].base, sword.base, what);
    assert.ok(tailOk(save), what);
  }
  const page = parse(encodeSave({ blocks: [{ id: 4, pages: [{ width: 8, height: 16 }] }] })).stash.pages[0];
  assert.deepEqual([page.width, page.height], [8, 16]);
});

test('inventory snapshot: counts and stacks summed per item record', () => {
  const crystal = 'records/items/materia/compa_aethercrystal.dbr';
  const save = GDSave.parse(encodeSave({ blocks: [
    { id: 3, sacks: [{ items: [{ base: crystal, stack: 30 }, { base: 'records/items/sword.dbr', stack: 0 }, { base: '__proto__', stack: 2 }] }, {}] },
    { id: 4, pages: [{ items: [{ base: crystal, stack: 7 }] }, {}, { count: 3 }] },
  ] }));
  assert.deepEqual(plain(GDSave.snapshot(save).inventory), {
    bags: 2, bagItems: 3, pages: 3, pagesUsed: 1, stashItems: 1, unread: 1,
    held: JSON.parse(`{"${crystal}": 37, "records/items/sword.dbr": 1, "__proto__": 2}`),
    stashHeld: { [crystal]: 7 },
  });
  assert.equal(GDSave.snapshot(GDSave.parse(encodeSave({ blocks: [info] }))).inventory, null);
});

test('statistics: a death survives a broken block; the newer fields are optional', () => {
  const broken = parse(encodeSave({
    blocks: [{ id: 16, body: [['int', 11], ['int', 60], ['int', 1], ['int', 5]] }, info],
  }));
  assert.equal(broken.stats.deaths, 1);
  assert.equal(broken.stats.complete, undefined);
  assert.match(broken.warnings[0], /^block 16: /);
  assert.ok(tailOk(broken));
  assert.equal(GDSave.snapshot(broken).stats.deaths, 1);

  const full = { id: 16, deaths: 2, crucibleScore: 77, bossKills: [1, 2, 3], shrinesRestored: 9,
    pairs: [['a', 1], ['b', 2]], souls: 5, essence: 6, uniqueItems: 7, randomizedItems: 8 };
  const cases = [
    ['whole', full, { souls: 5, essence: 6, uniqueItems: 7, randomizedItems: 8 }],
    ['no item counts', { ...full, uniqueItems: null }, { souls: 5, essence: 6 }],
    ['pair count too high', { ...full, pairCount: 5001 }, {}],
    ['pair count past the block', { ...full, pairCount: 3 }, {}],
    ['version 10 has none', { ...full, version: 10 }, {}],
  ];
  for (const [what, block, newer] of cases) {
    const save = parse(encodeSave({ blocks: [block, info] }));
    const st = save.stats;
    assert.equal(save.warnings, undefined, what);
    assert.deepEqual([st.deaths, st.crucibleScore, st.bossKills, st.shrinesRestored, st.complete],
      [2, 77, [1, 2, 3], 9, true], what);
    const got = {};
    for (const k of ['souls', 'essence', 'uniqueItems', 'randomizedItems']) if (k in st) got[k] = st[k];
    assert.deepEqual(got, newer, what);
    assert.ok(tailOk(save), what);
  }
});

test('UID encodings', () => {
  const u = Uint8Array.from({ length: 16 }, (_, i) => i);
  assert.equal(GDSave.hex(u), '000102030405060708090A0B0C0D0E0F');
  assert.equal(GDSave.hexWords(u), '03020100070605040B0A09080F0E0D0C');
  assert.equal(GDSave.hex(new Uint8Array(16).fill(0xab)), 'AB'.repeat(16));
});

const shrineSave = (desc) => parse(encodeSave(desc));
const SHRINES = { normal: [1515, 7546, 673], elite: [1515], ultimate: [92197, 8953] };

test('every layout and both encodings come back through resolve', () => {
  for (const layout of ['A', 'B', 'C', 'D']) {
    for (const encoding of ['bytes', 'words']) {
      const save = shrineSave({ shrines: SHRINES, found: { elite: [730], ultimate: [1852] }, layout, encoding });
      const res = resolve(save, UID_TO_SHRINE, '');
      assert.equal(res.layout, layout, layout + encoding);
      assert.equal(res.encoding, encoding, layout + encoding);
      assert.equal(res.layoutScores[layout], 0);
      assert.deepEqual(res.restored, SHRINES);
      assert.deepEqual(res.found,
        { normal: [1515, 7546, 673], elite: [1515, 730], ultimate: [92197, 8953, 1852] });
      assert.deepEqual([res.total, res.unknown], [14, 0]);
    }
  }
});

test('resolve: counting, unknown ids, duplicates, forced layouts and ties', () => {
  const stranger = new Uint8Array(16).fill(7);
  const save = shrineSave({
    blocks: [{ id: 17, lists: [[1515, 1515, stranger], [1515, 673], [], [], [], []] }, { id: 16, shrinesRestored: 3 }],
  });
  const res = resolve(save, UID_TO_SHRINE, '');
  assert.deepEqual([res.total, res.unknown], [5, 1]);
  assert.deepEqual(res.listSizes, [3, 2, 0, 0, 0, 0]);
  // D: restored [1515] found [1515, 673], stored length 3 = counter.
  assert.deepEqual(res.layoutScores, { A: 3002, B: 3, C: 1001, D: 0 });
  assert.deepEqual(res.restored.normal, [1515]);

  const forced = resolve(save, UID_TO_SHRINE, 'B');
  assert.equal(forced.layout, 'B');
  assert.deepEqual(forced.layoutScores, res.layoutScores);
  assert.equal(resolve(save, UID_TO_SHRINE, 'E').layout, 'D');
  // A Map serves as the table of known ids as well.
  assert.equal(resolve(save, new Map(Object.entries(UID_TO_SHRINE)), '').layout, 'D');

  // Ties: D, then C, then A, then B.
  const ties = [
    [[[1515, 7546], [1515], [], [], [], []], 'C'], // B = C = 0, D and A worse
    [[[1515], [], [], [1515], [], []], 'A'], // A = B = 0, C and D worse
    [[[], [], [], [], [], []], 'D'],
  ];
  for (const [lists, want] of ties) {
    assert.equal(resolve(shrineSave({ blocks: [{ id: 17, lists }] }), UID_TO_SHRINE, '').layout, want);
  }
});

test('resolve: no match at all, no shrine block, and a half-read shrine block', () => {
  const strangers = shrineSave({ blocks: [{ id: 17, lists: [[new Uint8Array(16)], [], [], [], [], []] }] });
  const res = resolve(strangers, UID_TO_SHRINE, '');
  assert.deepEqual([res.encoding, res.total, res.unknown, res.layout], ['bytes', 1, 1, 'D']);

  const none = resolve(shrineSave({ blocks: [info] }), UID_TO_SHRINE, '');
  assert.deepEqual(none.restored, { normal: [], elite: [], ultimate: [] });
  assert.deepEqual(none.found, { normal: [], elite: [], ultimate: [] });
  assert.deepEqual(none.listSizes, [0, 0, 0, 0, 0, 0]);

  // A damaged shrine block fails resolve rather than reading as "nothing restored".
  const broken = [
    [['int', 2], ['int', 1], ['uid', 1515], ['int', 9999]], // stops after one list
    [['int', 2], ['int', 5001]], // stops before any list
    [['int', 2], ...Array(5).fill(['int', 0]), ['int', 1]], // six lists, the last past the block
  ];
  for (const body of broken) {
    const save = shrineSave({ blocks: [{ id: 17, body }, { id: 99, raw: new Uint8Array(40) }] });
    assert.match(save.warnings[0], /^block 17: /);
    assert.throws(() => GDSave.resolve(save, UID_TO_SHRINE, ''), /^Error: shrine lists incomplete$/);
  }
});

test('class names from masteries, else from the class tag', () => {
  const skills = (...ids) => ({ id: 8, list: ids.map((id) => masterySkill(id, 5)) });
  const cases = [
    [[skills(3, 1)], '', 1, 'Witchblade', ['03', '01'].sort()],
    [[skills(1)], '', 1, 'Soldier', ['01']],
    [[skills(2, 5)], '', 0, 'Sorceress', ['02', '05']],
    [[skills(11)], '', 1, '', ['11']],
    [[skills(11)], 'tagSkillClassName0610', 1, 'Primalist', ['11']],
    [[], 'tagSkillClassName0205', 1, 'Sorcerer', []],
    [[], 'tagSkillClassName0205', 0, 'Sorceress', []],
    [[], 'tagSkillClassName', 1, '', []],
    [[{ id: 8, list: [{ name: 'Records/Skills/PlayerClass9/_ClassTraining_Class09.DBR', level: 3 }] }],
      '', 1, 'Oathkeeper', ['09']],
  ];
  for (const [blocks, tag, male, className, ids] of cases) {
    const ci = plain(GDSave.classInfo(parse(encodeSave({ tag, male, blocks }))));
    assert.equal(ci.className, className, tag + ids);
    assert.deepEqual(ci.masteries.map((m) => m.id), ids);
  }
  const odd = plain(GDSave.classInfo(parse(encodeSave({ blocks: [skills(11, 4)] }))));
  assert.deepEqual(odd.masteries, [
    { id: '04', name: 'Nightblade', level: 5 }, { id: '11', name: 'Mastery 11', level: 5 },
  ]);
  assert.equal(Object.keys(GDSave.CLASS).length, 55);
  assert.equal(GDSave.pickSex('Soldier', 0), 'Soldier');
});

test('snapshot fields', () => {
  const save = GDSave.parse(encodeSave({
    name: 'Ann', level: 30, masteries: [{ id: 6, level: 10 }], shrines: { normal: [1515] },
    deaths: 1, devotion: 12, iron: 500, experience: 1234,
    equipment: [{ base: 'records/helm.dbr', prefix: 'p', suffix: 's', relic: 'r', relicBonus: 'rb',
      augment: 'a', modifier: 'm', transmute: 't', seed: 99 }],
    weapons: [[{ base: 'records/sword.dbr' }, null]],
    patch: { 1: { lastDifficulty: 66, greatestDifficulty: 2, tributes: 3 }, 2: { devotionPoints: 4 } },
  }));
  const raw = GDSave.snapshot(save);
  assert.notEqual(raw.stats, save.stats);
  const snap = plain(raw);
  assert.equal(save.info.lastDifficulty, 66);
  assert.deepEqual(
    [snap.className, snap.level, snap.experience, snap.devotionUnlocked, snap.unspentDevotion, snap.iron,
      snap.tributes, snap.lastDifficulty, snap.greatestDifficulty, snap.health],
    ['Shaman', 30, 1234, 12, 4, 500, 3, 'Ultimate', 2, 300]);
  assert.deepEqual(snap.gear.equipment[0], { base: 'records/helm.dbr', prefix: 'p', suffix: 's',
    relic: 'r', relicBonus: 'rb', augment: 'a', modifier: 'm', transmute: 't' });
  assert.equal(snap.gear.equipment[1], null);
  assert.deepEqual(snap.gear.weapons.map((p) => p.map((x) => x && x.base)), [['records/sword.dbr', null], [null, null]]);
  assert.equal(snap.stats.deaths, 1);
  assert.equal(typeof snap.readAt, 'number');

  // Without blocks 2, 3 and 16: the header's level, nothing invented.
  const bare = plain(GDSave.snapshot(parse(encodeSave({ level: 9, blocks: [{ id: 1, lastDifficulty: 16 }] }))));
  assert.deepEqual([bare.level, bare.experience, bare.physique, bare.devotionUnlocked, bare.stats, bare.gear,
    bare.lastDifficulty, bare.className], [9, undefined, undefined, undefined, null, null, 'Normal', '']);
  // A bio level of 0 falls back to the header's.
  assert.equal(GDSave.snapshot(parse(encodeSave({ level: 9, blocks: [{ id: 2, level: 0 }] }))).level, 9);
});
