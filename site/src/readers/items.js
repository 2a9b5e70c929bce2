// Items as the game stores them wherever they sit (equipped, in a bag, on a
// stash tab), and the containers that hold them: bags and stash tabs are
// nested blocks (an id that feeds the key, a length word, the body, an end
// word). Pure over the scrambled reader.

// Bounds that keep a damaged file from looping or allocating without bound.
export const MAX_CONTAINER_ITEMS = 5000;

// The container version from which the game writes the current item record
// (the ascendant affix, the rerolls) and closes every stash tab with its
// symbol and name; the newest version these readers know.
export const CURRENT = 11;
export const NEWER = 'written by a newer Grim Dawn than this tracker knows: update Cairnkeeper';

// The item layouts a container of `version` may hold, in the order they are
// tried: the current record alone, or the older record with no extra words
// before the stack size, then with 4 (versions written them both).
const OLDER_TRIES = [0, 4];
const CURRENT_TRIES = [CURRENT];
export const layoutsFor = (version) => (version >= CURRENT ? CURRENT_TRIES : OLDER_TRIES);

function fail(msg) { throw new Error(msg); }

// The record every item shares, up to its stack size and the counters after
// it. `layout`: CURRENT, or the number of extra words an older record has
// before its stack size.
export function readItem(r, layout) {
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
  if (layout === CURRENT) {
    it.ascendant = r.str();
    r.str(); // written by the game, never read back
    it.relicLevel = r.int();
    it.stack = r.int();
    r.int(); // seed rerolls
    r.int(); // affix rerolls
    return it;
  }
  it.relicLevel = r.int();
  for (let i = 0; i < layout; i++) r.int();
  it.stack = r.int();
  return it;
}

// An inventory bag: a flag byte, then items placed by whole cells.
export const BAG = {
  head(r) { r.byte(); return {}; },
  place(r, it) { it.x = r.int(); it.y = r.int(); },
  tail() {},
};

// A stash tab (personal or shared): its size in cells, then items placed by
// float coordinates; the current game closes it with four words (two
// unused, the tab's symbol and its colour) and the tab's name.
export const PAGE = {
  head(r) { return { width: r.int(), height: r.int() }; },
  place(r, it) { it.x = r.float(); it.y = r.float(); },
  tail(r, c, layout) {
    if (layout !== CURRENT) return;
    for (let i = 0; i < 4; i++) r.int();
    c.name = r.wstr();
  },
};

function readItems(r, end, kind, layout) {
  const n = r.int();
  if (n > MAX_CONTAINER_ITEMS) fail('bad item count ' + n);
  const items = [];
  for (let i = 0; i < n; i++) {
    if (r.pos > end) fail('overran its length');
    const it = readItem(r, layout);
    kind.place(r, it);
    items.push(it);
  }
  return items;
}

// Opens one nested block that must end by `limit` (the end of the block
// around it; running past it fails the caller); returns its end.
export function openNested(r, limit) {
  r.int();
  const len = r.next();
  const end = r.pos + len;
  if (end > limit) fail(end > r.len ? 'block runs past end of file' : 'overran block');
  return end;
}

// Steps over one nested block without looking inside.
export function skipNested(r, limit) {
  r.skipTo(openNested(r, limit));
  r.next();
}

// One container of `kind` (BAG or PAGE) that must end by `limit`. Each item
// layout in `tries` is tried until the container ends exactly at its end; a
// container that fits none is stepped over and comes back as
// { items: [], error } so that the ones after it still read.
export function readContainer(r, limit, kind, tries) {
  const end = openNested(r, limit);
  const start = r.snap();
  let error = '';
  for (const layout of tries) {
    r.restore(start);
    try {
      const c = kind.head(r);
      c.items = readItems(r, end, kind, layout);
      kind.tail(r, c, layout);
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

// What the containers hold, counted: items, containers holding any, and the
// stack sizes summed per item record into `held` (a stack of 0 or 1 is one
// item; no prototype, so that any record path is just a key). `tabs`, when
// asked for: each container's name (empty when it has none) and item count.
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

// The tabs by name and item count, for a player to recognise them; null
// when none has a name (older games name none).
export function tabNames(pages) {
  if (!pages.some((p) => p.name)) return null;
  return pages.map((p) => ({ name: p.name || '', items: p.items.length }));
}
