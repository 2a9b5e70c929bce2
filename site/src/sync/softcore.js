// The softcore saves sync reads. The tracker follows hardcore characters
// only, so these never join the stored state: each read is kept as a
// character record (`hc` false, never fallen) in the session, for the view
// of every character at once, and forgotten when its save goes.
import { now, set } from '../state/session.js';

const kept = new Map();  // folder key → record

// A route-safe id that stays the same for the folder at every read.
function idOf(key) {
  let h = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) h = Math.imul(h ^ key.charCodeAt(i), 0x01000193) >>> 0;
  return 'sc' + h.toString(36);
}

const publish = () => set({ softcore: [...kept.values()] });

// The record of the save in `key`, made on its first read; `softcoreRead`
// tells the session once it is filled.
export function softcoreChar(key) {
  if (!kept.has(key)) kept.set(key, { id: idOf(key), link: key, hc: false, status: 'alive', done: {}, found: {} });
  return kept.get(key);
}
export const softcoreRead = publish;

// Keeps only the saves whose folder keys `keep` holds (all of them go with none).
export function keepSoftcore(keep = () => false) {
  const before = kept.size;
  for (const key of [...kept.keys()]) if (!keep(key)) kept.delete(key);
  if (kept.size !== before || now().softcore.length !== kept.size) publish();
}
