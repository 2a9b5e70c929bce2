// One character, one record: a save reached through the game's "main" folder
// itself was once keyed without "main/", so a player who also synced it
// through the "save" folder above got every character twice, and two graves
// for each death. Stored links are brought to today's keys and such twins
// merged: the richer record stays, one grave per death.
import { update } from '../state/store.js';
import { linkKey } from './folder.js';
import { dropLastSave } from '../hall/last-save.js';
import { toast } from '../shell/shared.js';

const baseOf = (link) => link.split('#fallen-')[0];
const fallen = (c) => c.status === 'fallen';

// What tells one death from another of a character of the same folder.
function deathOf(c) {
  const playTime = c.snap && c.snap.stats && c.snap.stats.playTime;
  return [c.name, playTime ?? c.deathLevel ?? c.level].join('\n');
}

// The records that are one character: living ones by their folder, graves
// by their folder and their death.
function twinKey(c) {
  const base = baseOf(c.link);
  return fallen(c) ? `${base}\n${deathOf(c)}` : base;
}

// A kept last save weighs most (only that record's id finds it), then what
// else the record holds.
const richness = (c) => (c.keptSave ? 1e9 : 0) + JSON.stringify(c).length;

// Folds `twins` into the richest; what the player wrote on the others
// (an epitaph, a build link) is kept when the richest has none.
function merge(s, twins) {
  const keep = twins.reduce((a, b) => (richness(b) > richness(a) ? b : a));
  for (const t of twins) {
    if (t === keep) continue;
    for (const field of ['cause', 'buildUrl']) if (!keep[field] && t[field]) keep[field] = t[field];
    // A grave that let go of its folder keeps that, so no save is taken for it.
    if (t.link.includes('#fallen-') && !keep.link.includes('#fallen-')) keep.link = t.link;
    if (s.active === t.id) s.active = keep.id;
    if (t.keptSave) dropLastSave(t);
  }
  return keep;
}

// Sync finds a folder's character by its link alone: where a living
// character and a grave, or two graves, still share one, only the newest
// record keeps it and the graves among the others let go of the folder.
// True when any did.
function oneHolderPerLink(chars) {
  let moved = false;
  const holders = new Map();
  for (const c of chars) {
    if (!c.link || c.link.includes('#fallen-')) continue;
    holders.set(c.link, [...(holders.get(c.link) || []), c]);
  }
  for (const group of holders.values()) {
    if (group.length < 2) continue;
    const living = group.find((c) => !fallen(c));
    const holder = living || group.reduce((a, b) => ((Number(b.lastSync) || 0) > (Number(a.lastSync) || 0) ? b : a));
    for (const c of group) {
      if (c === holder || !fallen(c)) continue;
      c.link += '#fallen-' + (c.diedAt || c.lastSync || 0);
      moved = true;
    }
  }
  return moved;
}

// Merges the stored twins; the player is told once, when any were found.
export function mergeDuplicates() {
  const merged = [];
  update((s) => mergeInto(s, merged));
  if (merged.length) toast(`Listed once now: ${[...new Set(merged)].sort((a, b) => a.localeCompare(b)).join(', ')} (read twice, through two save folders)`);
}

// The merge within the state `s`; false when nothing changed. The names of
// the merged characters go to `merged`.
function mergeInto(s, merged) {
  let changed = false;
  const groups = new Map();
  const out = [];
  for (const c of s.chars) {
    if (!c || !c.link || c.sample) {
      out.push(c);
      continue;
    }
    const link = linkKey(c.link);
    if (link !== c.link) {
      c.link = link;
      changed = true;
    }
    const key = twinKey(c);
    if (!groups.has(key)) {
      groups.set(key, [c]);
      out.push(c);
    } else groups.get(key).push(c);
  }
  for (const twins of groups.values()) {
    if (twins.length < 2) continue;
    const keep = merge(s, twins);
    out[out.indexOf(twins[0])] = keep;
    merged.push(keep.name);
  }
  s.chars = out;
  if (oneHolderPerLink(out)) changed = true;
  if (s.removedGraves) {
    const removed = [...new Set(s.removedGraves.map(linkKey))];
    if (removed.join('\n') !== s.removedGraves.join('\n')) changed = true;
    s.removedGraves = removed;
  }
  return changed || merged.length > 0;
}
