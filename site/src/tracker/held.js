// What a character holds of each item, by the game's name of it: its bags and
// personal stash (from its save), the shared stash and the Smuggler's
// material storage of its mode (hardcore characters the hardcore ones only),
// the places the game itself takes a recipe's materials from. Stacks count
// by their size.
import { ItemNames } from '../gear/item-names.js';

// The shared stashes and material storages as sync read them last, by mode
// ('sc', 'hc'): the reader's summary, or { error } when the file couldn't be
// read; null while there is none.
export const SharedStash = { sc: null, hc: null };
export const MaterialStorage = { sc: null, hc: null };

export const stashMode = (c) => (c && c.hc ? 'hc' : 'sc');

// Where held items sit, in the order they are told.
export const PLACES = ['bags', 'stash', 'shared', 'storage'];

// The item records the characters `chars` hold, added to the set `out`.
export function charsHeld(chars, out = new Set()) {
  for (const c of chars) for (const base in (c && c.snap && c.snap.inventory && c.snap.inventory.held) || {}) out.add(base);
  return out;
}

// Every item record held anywhere the counts look.
export function heldBases(chars) {
  const out = charsHeld(chars);
  for (const s of [SharedStash.sc, SharedStash.hc, MaterialStorage.sc, MaterialStorage.hc]) for (const base in (s && s.held) || {}) out.add(base);
  return [...out];
}

// The character's holdings by place, each by item record. Snapshots read
// before the stash was told apart count it with the bags.
function byPlace(c, own) {
  const stash = own.stashHeld || {};
  const bags = {};
  for (const base in own.held) {
    const n = own.held[base] - (stash[base] || 0);
    if (n > 0) bags[base] = n;
  }
  const mode = stashMode(c);
  const shared = SharedStash[mode];
  const storage = MaterialStorage[mode];
  return { bags, stash, shared: (shared && shared.held) || {}, storage: (storage && storage.held) || {} };
}

// Counts by lower-case name of what `places` (PLACES' records by item
// record) hold: { counts, where } with `where` by name how many sit in each
// place, or { pending } while names are still being looked up.
function countByName(places) {
  const counts = new Map();
  const where = new Map();
  let pending = false;
  for (const place of PLACES) {
    const held = places[place] || {};
    for (const record in held) {
      const name = ItemNames.get(record);
      if (name === undefined) pending = true;
      if (!name) continue;
      const key = name.toLowerCase();
      counts.set(key, (counts.get(key) || 0) + held[record]);
      const at = where.get(key) || {};
      at[place] = (at[place] || 0) + held[record];
      where.set(key, at);
    }
  }
  return pending ? { pending } : { counts, where };
}

// null when the character has no save read (nothing to count); otherwise
// { shared, storage, newer } and: `needsGear` without the game data, else
// `counts` (the totals by lower-case name) and `where` (by lower-case name,
// how many sit in each of PLACES), or `pending` while names are still being
// looked up. `newer`: the save's bags or stash were written by a newer game.
export function heldCounts(c) {
  const own = c && c.snap && c.snap.inventory;
  if (!own) return null;
  const mode = stashMode(c);
  const base = { shared: SharedStash[mode], storage: MaterialStorage[mode], newer: !!own.newer };
  if (!ItemNames.open) return { ...base, needsGear: true };
  return { ...base, ...countByName(byPlace(c, own)) };
}

// What the mode's shared stash and material storage hold, counted once for
// every character of the mode: as `heldCounts`, without a character's own.
export function accountHeld(mode) {
  const base = { shared: SharedStash[mode], storage: MaterialStorage[mode], newer: false };
  if (!ItemNames.open) return { ...base, needsGear: true };
  const held = (file) => (file && file.held) || {};
  return { ...base, ...countByName({ shared: held(base.shared), storage: held(base.storage) }) };
}
