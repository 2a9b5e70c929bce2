// Items as the game stores them wherever they sit (equipped, in a bag, on a
// stash page), and the containers that hold them: bags and stash pages are
// nested blocks (an id that feeds the key, a length word, the body, an end
// word). Pure over the scrambled reader.

// Bounds that keep a damaged file from looping or allocating without bound.
export const MAX_CONTAINER_ITEMS = 5000;

function fail(msg) { throw new Error(msg); }

// The record every item shares, up to its stack size. `extraWords`: some
// game versions write 4 more words before the stack size.
export function readItem(r, extraWords) {
  const it = {};
  it.base = r.str();
  it.prefix = r.str();
  it.suffix = r.str();
  it.modifier = r.str();
  it.transmute = r.str();
  it.seed = r.int();
  it.relic = r.str();
  it.relicBonus = r.str();
  r.int();
  it.augment = r.str();
  r.int();
  r.int();
  it.relicLevel = r.int();
  for (let i = 0; i < extraWords; i++) r.int();
  it.stack = r.int();
  return it;
}

// An inventory bag: a flag byte, then items placed by whole cells.
export const BAG = {
  head(r) { r.byte(); return {}; },
  place(r, it) { it.x = r.int(); it.y = r.int(); },
};

// A stash page (personal or shared): its size in cells, then items placed by
// float coordinates.
export const PAGE = {
  head(r) { return { width: r.int(), height: r.int() }; },
  place(r, it) { it.x = r.float(); it.y = r.float(); },
};

// Stash pages carry no version of their own: the older item layout first.
export const PAGE_TRIES = [0, 4];

function readItems(r, end, kind, extraWords) {
  const n = r.int();
  if (n > MAX_CONTAINER_ITEMS) fail('bad item count ' + n);
  const items = [];
  for (let i = 0; i < n; i++) {
    if (r.pos > end) fail('overran its length');
    const it = readItem(r, extraWords);
    kind.place(r, it);
    items.push(it);
  }
  return items;
}

// One container of `kind` (BAG or PAGE) that must end by `limit` (the end of
// the block around it; running past it fails the caller). Each item layout
// in `tries` is tried until the items end exactly at the container's end; a
// container that fits none is stepped over and comes back as
// { items: [], error } so that the ones after it still read.
export function readContainer(r, limit, kind, tries) {
  r.int();
  const len = r.next();
  const end = r.pos + len;
  if (end > limit) fail(end > r.len ? 'block runs past end of file' : 'overran block');
  const start = r.snap();
  let error = '';
  for (const extra of tries) {
    r.restore(start);
    try {
      const c = kind.head(r);
      c.items = readItems(r, end, kind, extra);
      if (r.pos !== end) fail('item layout mismatch');
      r.next();
      return c;
    } catch (e) {
      error = e.message;
    }
  }
  r.restore(start);
  r.skipTo(end);
  r.next();
  return { items: [], error };
}

// What the containers hold, counted: items, pages holding any, and the
// stack sizes summed per item record into `held` (a stack of 0 or 1 is one
// item; no prototype, so that any record path is just a key).
export function tally(containers, held = Object.create(null)) {
  let items = 0;
  let used = 0;
  let unread = 0;
  for (const c of containers) {
    if (c.error) unread++;
    if (c.items.length) used++;
    for (const it of c.items) {
      items++;
      if (it.base) held[it.base] = (held[it.base] || 0) + Math.max(1, it.stack);
    }
  }
  return { count: containers.length, used, items, unread, held };
}
