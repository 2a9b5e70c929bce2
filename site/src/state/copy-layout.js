// How this browser keeps the state (`state/browser-copy.js` does the
// IndexedDB part): an entry per character record, its text under
// "c/<id>", the records' order under "order" (their ids) and the rest of the
// state (without "chars") as text under "rest", so that a change writes only
// the records it touched. A list that can't be cut into records (`change.cut`
// gives null) is kept whole, as text under "whole". Beside them, "sent" says
// the entries are exactly the companion's state of a tag (`{ tag }`, the
// entity tag GET /api/state answers with), so
// that a page open can take them instead of downloading it, and "writes"
// names the last write that changed the entries (a token of its own), from
// any window of this browser: a page that finds another's there no longer
// knows what they hold. Pure: the store asks here what a change writes and how stored entries
// make a state again.

export const REST = 'rest';
export const ORDER = 'order';
export const WHOLE = 'whole';
export const RECORD = 'c/';
export const SENT = 'sent';
export const WRITES = 'writes';

// The writes that turn the stored copy `base` into `now`, both as
// `change.cut` gives them (`base` may also carry `ids`, the stored order,
// and records no id names any more); `base` null when what is stored is
// unknown or kept whole, `now` null when the state can't be cut, and then
// `whole()` gives its text. `clear`: everything stored goes first. `bytes`:
// the texts written.
export function writesOf(base, now, whole) {
  if (!now) return sized({ clear: true, put: [[WHOLE, whole()]], del: [] });
  const ids = [...now.records.keys()];
  const put = [];
  for (const [id, text] of now.records) if (!base || base.records.get(id) !== text) put.push([RECORD + id, text]);
  const del = base ? [...base.records.keys()].filter((id) => !now.records.has(id)).map((id) => RECORD + id) : [];
  const order = base && (base.ids || [...base.records.keys()]);
  if (!base || order.length !== ids.length || order.some((id, i) => id !== ids[i])) put.push([ORDER, ids]);
  if (!base || base.rest !== now.rest) put.push([REST, now.rest]);
  return sized({ clear: !base, put, del });
}

function sized(w) {
  w.bytes = w.put.reduce((n, [, v]) => n + (typeof v === 'string' ? v.length : JSON.stringify(v).length), 0);
  return w;
}

// Whether writing `w` changes nothing.
export const nothing = (w) => !w.clear && !w.put.length && !w.del.length;

// Whether the stored entries `base` (as `writesOf` takes it) hold exactly
// the cut `copy`: the same rest, the same records in the same order.
export function holds(base, copy) {
  if (!base || !copy || base.rest !== copy.rest) return false;
  const ids = base.ids || [...base.records.keys()];
  if (ids.length !== copy.records.size) return false;
  let i = 0;
  for (const [id, text] of copy.records) if (ids[i++] !== id || base.records.get(id) !== text) return false;
  return true;
}

// `w` as it is written when it changes the entries: with the token of the
// write under "writes", and the marker cleared, in the same transaction.
export function sealOf(w, token) {
  if (nothing(w)) return w;
  return { ...w, put: [...w.put, [WRITES, token]], del: [...w.del, SENT] };
}

// The tag of the companion's state the entries `rows` are (their "sent"
// marker); null when they aren't known to be one.
export const sentTag = (rows) => (typeof rows.sent?.tag === 'string' ? rows.sent.tag : null);

// The stored entries (`rest`, `order`, `whole`: their values or undefined;
// `records`: id → text) as { state, base }, the state parsed and `base` what
// the next write is made against; null when nothing is stored. Throws a plain
// message when they don't make a state.
export function stateOf({ rest, order, whole, records }) {
  if (whole !== undefined) return { state: JSON.parse(whole), base: null };
  if (rest === undefined && order === undefined) {
    if (records.size) throw new Error('the character records are there without the rest of the state');
    return null;
  }
  if (typeof rest !== 'string' || !Array.isArray(order)) throw new Error('the stored state has an unknown layout');
  const chars = order.map((id) => {
    const text = records.get(id);
    if (text === undefined) throw new Error('a character record is missing');
    return JSON.parse(text);
  });
  const others = JSON.parse(rest);
  if (!others || typeof others !== 'object' || Array.isArray(others)) throw new Error('not a tracker record');
  return { state: { chars, ...others }, base: { records, rest, ids: order } };
}

// The stored entries as one text, for a copy that can't be read.
export const textOf = ({ rest, order, whole, records }) => JSON.stringify({ rest, order, whole, records: Object.fromEntries(records) });
