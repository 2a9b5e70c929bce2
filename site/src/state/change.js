// What a change to the state touched, as the companion takes it: the
// character records put (whole, by id) and removed, and the rest of the state
// when it changed. Pure: the store keeps the copy the companion last stored
// (`sentCopy`) and asks here what differs from it and, when another window
// wrote meanwhile, how the two states merge.

const ID_MAX = 64;  // the companion's limit on a record id

// A state cut into the texts the companion keeps: each record's text by id,
// in the list's order, and the rest (the state without "chars"). Null when
// the list can't travel as records: a record that is no object, an id that
// is not a fitting text, or one id twice.
export function cut(state) {
  const records = new Map();
  for (const c of Array.isArray(state.chars) ? state.chars : []) {
    if (!c || typeof c !== 'object' || Array.isArray(c)) return null;
    if (typeof c.id !== 'string' || !c.id || c.id.length > ID_MAX || records.has(c.id)) return null;
    records.set(c.id, JSON.stringify(c));
  }
  return { records, rest: JSON.stringify(restOf(state)) };
}

// The state without its list.
function restOf(state) {
  const rest = { ...state };
  delete rest.chars;
  return rest;
}

// The change that turns the companion's copy `sent` (a `cut`) into `now` (a
// `cut`): {put, remove, rest}, put and rest as texts; rest null when it is
// the same. Records put by id keep their place and new ones go at the end,
// so when the order moved, every record from the first out of place on is
// removed and put again, in order.
export function diff(sent, now) {
  const ids = [...now.records.keys()];
  const remove = [...sent.records.keys()].filter((id) => !now.records.has(id));
  const kept = [...sent.records.keys()].filter((id) => now.records.has(id));
  let same = 0;
  while (same < kept.length && kept[same] === ids[same]) same++;
  const put = [];
  ids.forEach((id, i) => {
    const text = now.records.get(id);
    if (i >= same || text !== sent.records.get(id)) put.push(text);
  });
  if (same < kept.length) remove.push(...kept.slice(same));
  return { put, remove, rest: now.rest === sent.rest ? null : now.rest };
}

// Whether a change writes nothing.
export const empty = (change) => !change.put.length && !change.remove.length && change.rest === null;

// The body of /api/state/change for `change` made on `base`, built from the
// texts themselves so that each record arrives as it was cut.
export function changeBody(base, change) {
  const parts = [`"base":${base}`];
  if (change.put.length) parts.push(`"put":[${change.put.join(',')}]`);
  if (change.remove.length) parts.push(`"remove":${JSON.stringify(change.remove)}`);
  if (change.rest !== null) parts.push(`"rest":${change.rest}`);
  return `{${parts.join(',')}}`;
}

// The state after another window wrote: `theirs` (the companion's state,
// parsed) with this page's own unsent work on top. A record this page
// changed or made since `sent` (a `cut`) is its own; one it removed since
// stays removed; every other record is the companion's, in its order, and
// this page's new records follow. The rest is this page's when it changed
// since `sent`, else the companion's. Gives a new state object; records are
// the parsed objects of either side. With a list that can't be cut, `mine`.
export function merge(theirs, mine, sent) {
  const own = cut(mine);
  if (!own) return mine;  // records without fitting ids: the whole state goes as it is
  const changed = (id) => own.records.get(id) !== sent.records.get(id);
  const mineById = new Map(mine.chars.map((c) => [c.id, c]));
  const removed = new Set([...sent.records.keys()].filter((id) => !own.records.has(id)));
  const chars = [];
  const placed = new Set();
  for (const c of Array.isArray(theirs.chars) ? theirs.chars : []) {
    const id = c && c.id;
    if (removed.has(id)) continue;
    if (mineById.has(id) && changed(id)) chars.push(mineById.get(id));
    else chars.push(c);
    placed.add(id);
  }
  for (const c of mine.chars) if (!placed.has(c.id) && changed(c.id)) chars.push(c);
  return { ...restOf(own.rest !== sent.rest ? mine : theirs), chars };
}
