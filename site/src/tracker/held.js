// What a character holds of each item, by the game's name of it: its bags and
// personal stash (from its save) and the shared stash of its mode (hardcore
// characters the hardcore one only). Stacks count by their size.
import { ItemNames } from '../gear/item-names.js';

// The shared stashes as sync read them last, by mode ('sc', 'hc'): the
// reader's summary, or { error } when the file couldn't be read; null
// while there is none.
export const SharedStash = { sc: null, hc: null };

export const stashMode = (c) => (c && c.hc ? 'hc' : 'sc');

// Every item record held anywhere the counts look.
export function heldBases(chars) {
  const out = new Set();
  for (const c of chars) for (const base in (c && c.snap && c.snap.inventory && c.snap.inventory.held) || {}) out.add(base);
  for (const s of [SharedStash.sc, SharedStash.hc]) for (const base in (s && s.held) || {}) out.add(base);
  return [...out];
}

// null when the character has no save read (nothing to count); otherwise
// { shared, needsGear } without the game data, else { shared, counts } with
// the counts by lower-case name, or { shared, pending } while names are
// still being looked up.
export function heldCounts(c) {
  const own = c && c.snap && c.snap.inventory;
  if (!own) return null;
  const shared = SharedStash[stashMode(c)];
  if (!ItemNames.open) return { shared, needsGear: true };
  const counts = new Map();
  let pending = false;
  const add = (held) => {
    for (const base in held) {
      const name = ItemNames.get(base);
      if (name === undefined) pending = true;
      else if (name) counts.set(name.toLowerCase(), (counts.get(name.toLowerCase()) || 0) + held[base]);
    }
  };
  add(own.held);
  if (shared && shared.held) add(shared.held);
  return pending ? { shared, pending } : { shared, counts };
}
