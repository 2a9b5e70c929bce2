// The softcore saves sync reads. The tracker follows hardcore characters
// only, so these never join the stored state: each read is kept here, in
// memory, as a character record (`hc` false, never fallen) for the view of
// every character at once, and forgotten when its save goes.
const kept = new Map();  // folder key → record

// A route-safe id that stays the same for the folder at every read.
function idOf(key) {
  let h = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) h = Math.imul(h ^ key.charCodeAt(i), 0x01000193) >>> 0;
  return 'sc' + h.toString(36);
}

// The record of the save in `key`, made on its first read.
export function softcoreChar(key) {
  if (!kept.has(key)) kept.set(key, { id: idOf(key), link: key, hc: false, status: 'alive', done: {}, found: {} });
  return kept.get(key);
}

export const softcoreChars = () => [...kept.values()];

// Keeps only the saves whose folder keys `keep` holds (all of them go with none).
export function keepSoftcore(keep = () => false) {
  for (const key of [...kept.keys()]) if (!keep(key)) kept.delete(key);
}
