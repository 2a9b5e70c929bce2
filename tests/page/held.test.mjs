// Held counts: a character's bags and personal stash with the shared stash and
// the material storage of its mode, matched to names through the game's item
// records, and where each count sits.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

const page = await loadModules(['tracker/held.js', 'gear/item-names.js']);
const { ItemNames, MaterialStorage, SharedStash, accountHeld, heldCounts, heldBases } = page;

const CRYSTAL = 'records/items/materia/compa_aethercrystal.dbr';
const SHARD = 'records/items/crafting/materials/craft_aethershard.dbr';
const RING = 'records/items/ring.dbr';
const NAMES = { [CRYSTAL]: 'Aether Crystal', [SHARD]: 'Aether Shard', [RING]: '' };
const char = (hc, held) => ({ hc, snap: { inventory: { held } } });
const counts = (c) => Object.fromEntries(heldCounts(c).counts);

test('bags and stash with the shared stash of the character\'s mode, by lower-case name', async () => {
  ItemNames.reset(true);
  SharedStash.hc = { held: { [CRYSTAL]: 7 } };
  SharedStash.sc = { held: { [SHARD]: 100, [CRYSTAL]: 1000 } };
  const hc = char(true, { [CRYSTAL]: 30, 'Records\\Items\\Materia\\compa_aethercrystal.dbr': 2, [RING]: 1 });
  const sc = char(false, { [SHARD]: 5 });
  const lookups = [];
  await ItemNames.lookUp(async (k) => { lookups.push(k); return NAMES[k] ?? ''; }, heldBases([hc, sc]));
  assert.deepEqual(lookups.sort(), [SHARD, CRYSTAL, RING].sort(), 'each record once, whatever its case');
  assert.deepEqual(counts(hc), { 'aether crystal': 39 });
  assert.deepEqual(counts(sc), { 'aether shard': 105, 'aether crystal': 1000 });
  assert.equal(await ItemNames.lookUp(async () => 'x', [CRYSTAL]), false, 'names already known are not asked again');
});

test('the material storage of the mode counts too, and every count says where it sits', async () => {
  ItemNames.reset(true);
  SharedStash.hc = { held: { [CRYSTAL]: 2 } };
  SharedStash.sc = null;
  MaterialStorage.hc = { held: { [CRYSTAL]: 120, [SHARD]: 4 } };
  MaterialStorage.sc = { held: { [SHARD]: 1000 } };
  const hc = { hc: true, snap: { inventory: { held: { [CRYSTAL]: 35 }, stashHeld: { [CRYSTAL]: 5 } } } };
  // A snapshot from before the stash was told apart counts it with the bags.
  const older = { hc: false, snap: { inventory: { held: { [CRYSTAL]: 7 } } } };
  await ItemNames.lookUp(async (k) => NAMES[k] ?? '', heldBases([hc, older]));
  const where = (c) => Object.fromEntries([...heldCounts(c).where].map(([k, v]) => [k, { ...v }]));
  assert.deepEqual(counts(hc), { 'aether crystal': 157, 'aether shard': 4 });
  assert.deepEqual(where(hc), { 'aether crystal': { bags: 30, stash: 5, shared: 2, storage: 120 }, 'aether shard': { storage: 4 } });
  assert.deepEqual(where(older), { 'aether crystal': { bags: 7 }, 'aether shard': { storage: 1000 } });
  // The mode's account alone: what every character of the mode shares, without anyone's own.
  const account = (m) => Object.fromEntries([...accountHeld(m).where].map(([k, v]) => [k, { ...v }]));
  assert.deepEqual(account('hc'), { 'aether crystal': { shared: 2, storage: 120 }, 'aether shard': { storage: 4 } });
  assert.deepEqual(account('sc'), { 'aether shard': { storage: 1000 } });
  MaterialStorage.hc = { error: 'written by a newer Grim Dawn than this tracker knows: update Cairnkeeper' };
  assert.deepEqual(counts(hc), { 'aether crystal': 37 });
  assert.equal(heldCounts(hc).storage.error, MaterialStorage.hc.error);
  MaterialStorage.hc = null;
  MaterialStorage.sc = null;
});

test('no save, no gear data, names still coming, a shared stash that could not be read', async () => {
  SharedStash.hc = { error: 'bad stash page count' };
  assert.equal(heldCounts({ name: 'by hand' }), null);
  ItemNames.reset(false);
  assert.deepEqual(structuredClone(heldCounts(char(true, { [CRYSTAL]: 1 }))), { shared: { error: 'bad stash page count' }, storage: null, newer: false, needsGear: true });
  ItemNames.reset(true);
  assert.equal(heldCounts(char(true, { [CRYSTAL]: 1 })).pending, true);
  // A lookup that finishes after the game data changed adds nothing.
  let release;
  const slow = ItemNames.lookUp(() => new Promise((r) => { release = r; }), [CRYSTAL]);
  ItemNames.reset(true);
  release('Aether Crystal');
  assert.equal(await slow, false);
  assert.equal(ItemNames.get(CRYSTAL), undefined);
  // A read that fails leaves the name to the next look-up.
  assert.equal(await ItemNames.lookUp(async () => { throw new Error('range read failed'); }, [CRYSTAL]), false);
  assert.equal(heldCounts(char(true, { [CRYSTAL]: 1 })).pending, true);
  await ItemNames.lookUp(async () => 'Aether Crystal', [CRYSTAL]);
  assert.deepEqual(counts(char(true, { [CRYSTAL]: 1 })), { 'aether crystal': 1 });
});
