// Character files written by the game itself decode to what is known of them.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { fixture, loadModules } from './page-modules.mjs';

const page = await loadModules(['tracker/catalogue.js']);
const GDSave = page.GDSave;
const UID_TO_SHRINE = page.UID_TO_SHRINE;

// The page's objects come from another realm; copy them into this one to compare.
const plain = structuredClone;
const read = (folder) => fs.readFileSync(fixture('saves', folder, 'player.gdc'));

const BLOCK_ORDER = [1, 2, 3, 4, 5, 6, 7, 17, 8, 12, 13, 14, 15, 16, 10];
const NONE = [0, 0, 0, 0, 0, 0];

// folder: name, sex byte, hardcore, expansion byte, level, class tag,
// last-difficulty byte, shrine list lengths, class name
const SAVES = [
  ['_TestVanillaFemaleHC', 'TestVanillaFemaleHC', 0, true, 0, 2, 'tagSkillClassName02', 16, NONE, 'Demolitionist'],
  ['_TestVanillaMaleSC', 'TestVanillaMaleSC', 1, false, 0, 2, 'tagSkillClassName01', 0, NONE, 'Soldier'],
  ['_TestAoMFemaleHC', 'TestAoMFemaleHC', 0, true, 1, 2, 'tagSkillClassName07', 16, NONE, 'Inquisitor'],
  ['_TestAoMMaleSC', 'TestAoMMaleSC', 1, false, 1, 1, '', 0, NONE, ''],
  ['_TestFGFemaleHC', 'TestFGFemaleHC', 0, true, 3, 1, '', 0, NONE, ''],
  ['_TestFGMaleSC', 'TestFGMaleSC', 1, false, 3, 1, '', 16, NONE, ''],
  ['_TestMain', 'TestMain', 1, true, 2, 28, 'tagSkillClassName0608', 0, [10, 10, 0, 0, 0, 0], 'Ritualist'],
  ['_TestMain121', 'TestOneTwoOne', 1, true, 2, 100, 'tagSkillClassName0608', 2, [36, 36, 31, 33, 52, 52], 'Ritualist'],
];

test('every real save decodes whole, with no warnings, to its known header and blocks', () => {
  for (const [folder, name, male, hardcore, exp, level, tag, lastDiff, sizes, cls] of SAVES) {
    const save = GDSave.parse(read(folder));
    const got = {
      name: save.name, male: save.male, hardcore: save.hardcore, exp: save.expansionByte,
      level: save.level, tag: save.tag, headerVersion: save.headerVersion,
      dataVersion: save.dataVersion, blocks: save.blocks, warnings: save.warnings,
      lastDifficulty: save.info.lastDifficulty, sizes: save.shrineLists.map((l) => l.length),
      className: GDSave.classInfo(save).className,
      gearVersion: save.gear.version, statsComplete: save.stats.complete, hasUnique: 'uniqueItems' in save.stats,
    };
    assert.deepEqual(plain(got), {
      name, male, hardcore, exp, level, tag, headerVersion: 2, dataVersion: 8,
      blocks: BLOCK_ORDER, warnings: undefined, lastDifficulty: lastDiff, sizes, className: cls,
      gearVersion: 4, statsComplete: true, hasUnique: true,
    }, folder);
    // The difficulty is the byte's low bits; the flags above it must not leak into a name.
    assert.equal(GDSave.snapshot(save).lastDifficulty, ['Normal', 'Elite', 'Ultimate'][lastDiff & 3], folder);
  }
});

test('every shrine identifier of the real saves is a catalogue shrine, in the bytes encoding', () => {
  for (const [folder] of SAVES) {
    const save = GDSave.parse(read(folder));
    const res = GDSave.resolve(save, UID_TO_SHRINE, '');
    assert.equal(res.unknown, 0, folder);
    assert.equal(res.encoding, 'bytes', folder);
    assert.deepEqual(plain(res.listSizes), plain(save.shrineLists.map((l) => l.length)), folder);
  }
});

test('_TestMain: documented statistics, masteries and shrines', () => {
  const save = GDSave.parse(read('_TestMain'));
  const snap = GDSave.snapshot(save);
  assert.deepEqual(
    [snap.iron, snap.experience, snap.physique, snap.health, snap.stats.kills, snap.stats.deaths,
      snap.stats.playTime, snap.devotionUnlocked, snap.stats.shrinesRestored],
    [94717, 337715, 258, 770, 2918, 0, 6328, 10, 10]);
  assert.deepEqual(plain(snap.masteries), [
    { id: '06', name: 'Shaman', level: 10 },
    { id: '08', name: 'Necromancer', level: 40 },
  ]);
  assert.equal(save.stats.perDifficulty[0].lastMonsterHitBy, 'tagHeroGhostH05');

  const res = GDSave.resolve(save, UID_TO_SHRINE, '');
  assert.equal(res.layoutScores.C, res.layoutScores.D);
  assert.equal(res.layout, 'D');
  assert.equal(res.restored.normal.length, 10);
  assert.deepEqual(plain([res.restored.elite, res.restored.ultimate]), [[], []]);
});

test('_TestMain121: counter, boss kills, layout D and last attackers', () => {
  const save = GDSave.parse(read('_TestMain121'));
  assert.equal(save.stats.shrinesRestored, 119);
  assert.deepEqual(plain(save.stats.bossKills), [0, 0, 61]);
  assert.equal(save.stats.deaths, 0);
  assert.equal(save.skills.version, 6);
  assert.deepEqual(plain(save.stats.perDifficulty).map((d) => d.lastMonsterHitBy), [
    'tagGDX2EnemySummon_EldritchThrone', 'tagGDX2EnemyEldritchWraith_C01', 'tagGDX2Boss_Final01',
  ]);
  assert.equal(GDSave.lastDiff(save), 2);

  const res = GDSave.resolve(save, UID_TO_SHRINE, '');
  assert.equal(res.layout, 'D');
  assert.equal(res.layoutScores.D, 0);
  assert.deepEqual(
    [res.restored.normal.length, res.restored.elite.length, res.restored.ultimate.length], [36, 31, 52]);
  // A restored shrine has always been found on the same difficulty.
  for (const d of ['normal', 'elite', 'ultimate']) {
    for (const id of res.restored[d]) assert.ok(res.found[d].includes(id), d + ' ' + id);
  }
  const snap = GDSave.snapshot(save);
  assert.equal(snap.className, 'Ritualist');
  assert.equal(snap.devotionUnlocked, 55);
  assert.equal(snap.gear.equipment.length, 12);
});

test('bags and personal stash of the real saves: item counts and known items', () => {
  // folder: items per bag, stash pages as [width, height, items]
  const INVENTORIES = [
    ['_TestVanillaFemaleHC', [2], [[0, 0, 0]]],
    ['_TestVanillaMaleSC', [4], [[0, 0, 0]]],
    ['_TestAoMFemaleHC', [1], [[0, 0, 0]]],
    ['_TestAoMMaleSC', [0], [[0, 0, 0]]],
    ['_TestFGFemaleHC', [0], [[0, 0, 0]]],
    ['_TestFGMaleSC', [0], [[0, 0, 0]]],
    ['_TestMain', [2, 0, 0, 0, 0, 3], [[10, 18, 0]]],
    ['_TestMain121', [34, 8, 7, 0, 0, 9], [[10, 18, 4]]],
  ];
  for (const [folder, bags, pages] of INVENTORIES) {
    const save = GDSave.parse(read(folder));
    assert.deepEqual(plain(save.bags.map((b) => b.items.length)), bags, folder);
    assert.deepEqual(plain(save.stash.pages.map((p) => [p.width, p.height, p.items.length])), pages, folder);
  }
  const save = GDSave.parse(read('_TestMain121'));
  const find = (items, base) => plain(items.find((it) => it.base === base));
  const bagItems = save.bags.flatMap((b) => b.items);
  assert.deepEqual(['stack', 'x', 'y'].map((k) => find(bagItems, 'records/items/materia/compa_aethercrystal.dbr')[k]), [2, 10, 4]);
  assert.equal(find(bagItems, 'records/items/questitems/scrapmetal.dbr').stack, 108);
  assert.deepEqual(plain(save.stash.pages[0].items.map((it) => [it.x, it.y])), [[0, 0], [1, 0], [3, 0], [4, 0]]);
  const inv = GDSave.snapshot(save).inventory;
  assert.deepEqual([inv.bagItems, inv.stashItems, inv.pagesUsed, inv.unread], [58, 4, 1, 0]);
});
