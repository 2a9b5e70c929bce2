// The game as players run it today (Grim Dawn 1.3): the current item record
// in bags, equipment and stash tabs, named tabs in the character file and
// the shared stash, and the Smuggler's material storage, on files built by
// the test encoders; then damaged copies of each.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { encodeSave } from '../encoders/save-encoder.mjs';
import { encodeStash, encodeStorage } from '../encoders/stash-encoder.mjs';

const { GDSave, GDStash, GDStorage } = await loadModules([]);
const plain = structuredClone;

const CRYSTAL = 'records/items/materia/compa_aethercrystal.dbr';
const SHARD = 'records/items/crafting/materials/craft_aethershard.dbr';
const CLAW = 'records/items/materia/compa_chippedclaw.dbr';
const ASCENDANT = 'records/items/lootaffixes/ascendant/ascendant_offense_a01.dbr';
const sword = { base: 'records/items/sword.dbr', prefix: 'records/items/lootaffixes/prefix/p1.dbr', ascendant: ASCENDANT,
  ascendantUnused: 'records/items/lootaffixes/ascendant/unused.dbr', relicLevel: 3, seedRerolls: 2, affixRerolls: 7 };
// Rerolls that are not stacks: the counters after the stack size must not be read as one.
const stack = (base, n) => ({ base, stack: n, seedRerolls: 5, affixRerolls: 9 });
const V = 11;

// A character file of the current layout: bags, equipment and stash tabs.
const save = ({ sacks = [{}], pages = [{}], equipment = [] } = {}) => encodeSave({ blocks: [
  { id: 1 }, { id: 3, version: V, sacks, equipment }, { id: 4, version: V, pages }, { id: 16, deaths: 1 }] });

function observe(kind, buf) {
  if (kind === 'save') {
    const s = GDSave.parse(buf);
    const inv = GDSave.snapshot(s).inventory;
    return { held: plain(inv.held), stashHeld: plain(inv.stashHeld), tabs: inv.tabs, warnings: s.warnings || [],
      ascendant: s.gear?.equipment[0].ascendant, relicLevel: s.gear?.equipment[0].relicLevel,
      bagAscendant: s.bags?.[0]?.items.find((it) => it.ascendant)?.ascendant, deaths: s.stats.deaths };
  }
  const reader = kind === 'stash' ? GDStash : GDStorage;
  const file = reader.parse(buf);
  return { ...plain(reader.summary(file)), warnings: file.warnings || [] };
}

test('the current layout reads with the right counts; a damaged part is a clear warning and the rest reads', () => {
  const cases = [
    ['stacks in bags, an ascendant item equipped and in a bag', 'save',
      save({ sacks: [{ items: [stack(CRYSTAL, 50), sword] }, { items: [stack(SHARD, 12)] }], equipment: [sword] }),
      { held: { [CRYSTAL]: 50, [sword.base]: 1, [SHARD]: 12 }, ascendant: ASCENDANT, relicLevel: 3, bagAscendant: ASCENDANT,
        tabs: undefined, warnings: [], deaths: 1 }],
    ['named tabs, an empty tab, an ascendant item in a tab', 'save',
      save({ pages: [{ name: 'Crystals', symbol: 4, items: [stack(CRYSTAL, 30), stack(CRYSTAL, 20), sword] }, {}, { name: 'Ünïcode ✓', items: [stack(CLAW, 3)] }] }),
      { held: { [CRYSTAL]: 50, [sword.base]: 1, [CLAW]: 3 }, stashHeld: { [CRYSTAL]: 50, [sword.base]: 1, [CLAW]: 3 },
        tabs: [{ name: 'Crystals', items: 3 }, { name: '', items: 0 }, { name: 'Ünïcode ✓', items: 1 }], warnings: [], deaths: 1 }],
    ['shared stash tabs: stacks, names, an empty tab, an ascendant item', 'stash',
      encodeStash({ version: V, pages: [{ name: 'Mats', items: [stack(CRYSTAL, 99), stack(SHARD, 40)] }, { name: 'Gear', items: [sword] }, {}] }),
      { pages: 3, pagesUsed: 2, items: 3, unread: 0, held: { [CRYSTAL]: 99, [SHARD]: 40, [sword.base]: 1 },
        tabs: [{ name: 'Mats', items: 2 }, { name: 'Gear', items: 1 }, { name: '', items: 0 }], warnings: [] }],
    ['the material storage with several materials, one at 0', 'storage',
      encodeStorage({ materials: [{ record: CRYSTAL, count: 120 }, { record: CLAW, count: 0 }, { record: SHARD, count: 3000 }] }),
      { materials: 2, items: 3120, unread: 0, held: { [CRYSTAL]: 120, [SHARD]: 3000 }, warnings: [] }],

    ['a damaged bag between good ones', 'save',
      save({ sacks: [{ items: [stack(CRYSTAL, 50)] }, { items: [stack(SHARD, 12)], tail: [1, 2] }, { items: [stack(CLAW, 2)] }], equipment: [sword] }),
      { held: { [CRYSTAL]: 50, [CLAW]: 2 }, ascendant: ASCENDANT, warnings: ['block 3: bag 2 not read (item layout mismatch)'], deaths: 1 }],
    ['a bag with an ascendant text of an absurd length', 'save',
      save({ sacks: [{ items: [{ ...sword, ascendant: 'x'.repeat(5000) }] }, { items: [stack(CRYSTAL, 4)] }], equipment: [sword] }),
      { held: { [CRYSTAL]: 4 }, ascendant: ASCENDANT, warnings: ['block 3: bag 1 not read (bad string length 5000)'], deaths: 1 }],
    ['a damaged tab between good ones', 'save',
      save({ pages: [{ name: 'A', items: [stack(CRYSTAL, 5)] }, { name: 'B', items: [stack(SHARD, 1)], count: 2 }, { name: 'C' }] }),
      { stashHeld: { [CRYSTAL]: 5 }, tabs: [{ name: 'A', items: 1 }, { name: '', items: 0 }, { name: 'C', items: 0 }],
        warnings: [/^block 4: stash page 2 not read \(.+\)$/], deaths: 1 }],
    ['a shared stash tab with bytes after its name', 'stash',
      encodeStash({ version: V, pages: [{ name: 'Mats', items: [stack(CRYSTAL, 9)], tail: [0, 0] }, { name: 'Gear', items: [sword] }] }),
      { pages: 2, pagesUsed: 1, items: 1, unread: 1, held: { [sword.base]: 1 },
        tabs: [{ name: '', items: 0 }, { name: 'Gear', items: 1 }], warnings: ['stash page 1 not read (item layout mismatch)'] }],
    ['a damaged material between good ones', 'storage',
      encodeStorage({ materials: [{ record: CRYSTAL, count: 120 }, { record: SHARD, count: 7, tail: [1] }, { record: CLAW, count: 2 }] }),
      { materials: 2, items: 122, unread: 1, held: { [CRYSTAL]: 120, [CLAW]: 2 }, warnings: ['material 2 not read (material layout mismatch)'] }],
    ['character blocks of a newer game', 'save',
      encodeSave({ blocks: [{ id: 3, version: 12, sacks: [{ items: [stack(CRYSTAL, 1)] }] }, { id: 4, version: 12, pages: [{}, {}] }, { id: 16, deaths: 1 }] }),
      { held: {}, stashHeld: {}, warnings: [
        'block 3: written by a newer Grim Dawn than this tracker knows: update Cairnkeeper',
        'block 4: written by a newer Grim Dawn than this tracker knows: update Cairnkeeper'], deaths: 1 }],
  ];
  for (const [what, kind, buf, expected] of cases) {
    const got = observe(kind, buf);
    for (const [k, v] of Object.entries(expected)) {
      if (k !== 'warnings') assert.deepEqual(got[k], v, `${what}: ${k}`);
    }
    assert.equal(got.warnings.length, expected.warnings.length, `${what}: ${got.warnings}`);
    expected.warnings.forEach((w, i) => (w instanceof RegExp ? assert.match(got.warnings[i], w, what) : assert.equal(got.warnings[i], w, what)));
  }
});

test('files of a newer game or another kind say so instead of reading garbage', () => {
  const NEWER = 'written by a newer Grim Dawn than this tracker knows: update Cairnkeeper';
  const cases = [
    [GDStash, encodeStash({ version: 12, pages: [{}] }), NEWER],
    [GDStorage, encodeStorage({ version: 2, materials: [{ record: CRYSTAL, count: 1 }] }), NEWER],
    [GDStorage, encodeStash({ version: V }), 'not a Grim Dawn material storage file'],
    [GDStash, encodeStorage({}), 'not a Grim Dawn shared stash file'],
    [GDStorage, encodeStorage({ count: 5001 }), 'bad material count 5001'],
    [GDStorage, encodeStorage({ materials: [{ record: CRYSTAL, count: 1, length: 1e4 }] }), 'block runs past end of file'],
    [GDStorage, encodeStorage({ length: 1e6 }), 'block 20 runs past end of file'],
  ];
  for (const [reader, buf, message] of cases) assert.throws(() => reader.parse(buf), { message });
  const newer = GDSave.snapshot(GDSave.parse(encodeSave({ blocks: [{ id: 1 }, { id: 3, version: 12 }] })));
  assert.equal(newer.inventory.newer, true);
});
