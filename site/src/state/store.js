// The tracker's stored state, owned here alone. Readers call `get()`; every
// change goes through `update(fn)`, which applies it, stamps `savedAt`, keeps
// the records it touched in this browser's store once the task has run and,
// in companion mode, sends the companion what changed 400 ms after the last
// change, then tells the subscribers once the task that changed it has run
// (however many changes it made). Both writes are outboxes (`outbox.js`): a
// refused one is kept, said in the status line and tried again.
import { APP, ON_APP_PORT, appFetch, appInfo } from '../shell/link.js';
import { esc } from '../shell/shared.js';
import { keepAside, markCopy, readCopy, writeCopy } from './browser-copy.js';
import { changeBody, cut, diff, empty, merge } from './change.js';
import { holds, nothing, sentTag, stateOf, textOf, writesOf } from './copy-layout.js';
import { makeOutbox } from './outbox.js';
import { keepUnreadable, unreadableCopy } from './rescue.js';
import { now, set, setSync } from './session.js';

// Where the state was kept in this browser before it had a store of its
// own: moved over once, then removed.
const OLD_KEY = 'qarn-tracker-v1';
const POST_DELAY_MS = 400;
const KEEPALIVE_MAX = 60000;  // browsers cap the bodies of keep-alive requests

function blank() {
  return {
    chars: [],
    active: null,
    diff: 'normal',
    exp: { AoM: true, FG: true, FoA: true },
    hideDone: false,
    fightOnly: false,
    spoilers: false,
    sel: null,
    open: {},
  };
}

let state = blank();
const subscribers = new Set();
let queued = false;

// The state as it is now; read it, never write it (`update` does).
export const get = () => state;

// Applies `fn` to the state, keeps the result and tells the subscribers;
// `fn` returns false when it found nothing to change.
export function update(fn) {
  if (fn(state) === false) return;
  persist();
  changed();
}

// Calls `fn(state)` after every task that changed the state; gives the unsubscribe.
export function subscribe(fn) {
  subscribers.add(fn);
  return () => subscribers.delete(fn);
}

function changed() {
  if (queued) return;
  queued = true;
  queueMicrotask(() => {
    queued = false;
    for (const fn of subscribers) fn(state);
  });
}

// A stored record as the state; throws a plain message when it isn't one.
function asState(stored) {
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) throw new Error('not a tracker record');
  if ('chars' in stored && !Array.isArray(stored.chars)) throw new Error('its character list is not a list');
  return { ...blank(), ...stored };
}
const parseState = (text) => asState(JSON.parse(text));

// The companion's stored text, asked for beside /api/info (first thing, by
// `shell/early.js`), not after it; null when there is none or no companion.
// When it answered that it still holds the state this browser's copy is
// marked with (`here`'s rows, a 304), that copy, read as the state
// (`{ kept }`); a copy that isn't so marked, or can't be read, and the state
// is asked for whole after all.
async function companionText(here) {
  const companion = ON_APP_PORT ? (globalThis.ckEarly?.state ?? appFetch('/api/state')).then(companionCopy, () => null) : null;
  if (!(await appInfo)) return null;
  let copy = await companion;
  if (copy?.kept) {
    const kept = copy.stamp !== null && keptCopy(await here, copy.tag);
    if (kept) {
      sent.stamp = copy.stamp;
      sent.tag = copy.tag;
      sent.copy = { records: new Map(kept.base.ids.map((id) => [id, kept.base.records.get(id)])), rest: kept.base.rest };
      return { kept };
    }
    copy = await appFetch('/api/state').then(companionCopy, () => null);
  }
  if (copy) startFrom(copy);
  return copy?.text || null;
}

// This browser's copy read as the state, when it is marked as the
// companion's of `tag` and reads whole; else null.
function keptCopy(copy, tag) {
  if (copy.failed || !tag || sentTag(copy.rows) !== tag) return null;
  try {
    const got = stateOf(copy.rows);
    return got?.base ? { base: got.base, state: asState(got.state) } : null;
  } catch {
    return null;
  }
}

// When a state was last changed; copies from before the stamp count as oldest.
const savedAt = (st) => Number(st.savedAt) || 0;

// The newest of the stored copies that can be read: the companion's, this
// browser's store, and a state still kept where this browser kept it before
// (`OLD_KEY`), on a tie the first of them. The companion's copy can be the
// older one when the page went away before its last change reached it: that
// change is then sent again; a store older than the chosen state is brought
// up to it. A copy that can't be read, met before any that can, is put aside
// (`keepUnreadable`) before anything can overwrite it; with none left the
// page starts empty. The old key goes once a write of the store has stored
// what it held (or it is kept aside).
export async function load() {
  const here = readCopy().then((rows) => ({ rows }), (e) => ({ failed: e.message }));
  const theirs = await companionText(here);
  let old = null;
  try {
    old = localStorage.getItem(OLD_KEY);
  } catch {}  // storage refused: nothing to read there
  state = blank();
  const found = [];
  // Reads one copy into `found`; gives it, or null, with whether what it
  // read is safe to drop: read, or kept aside. `aside`: keep a copy that
  // can't be read aside even after one that can (one about to be removed).
  const meet = async (read, text, aside = false) => {
    try {
      const st = read();
      if (st) found.push(st);
      return { st, safe: true };
    } catch (e) {
      if (found.length && !aside) return { st: null, safe: true };
      await keepUnreadable(text(), e.message);
      return { st: null, safe: !!unreadableCopy().key };
    }
  };
  if (typeof theirs === 'string') await meet(() => parseState(theirs), () => theirs);
  const copy = await here;
  let mine = null;
  if (copy.failed) local.base = UNKNOWN;
  else {
    local.base = null;
    local.token = copy.rows.writes;
    local.marked = sentTag(copy.rows);
    ({ st: mine } = await meet(() => {
      const got = theirs?.kept ?? stateOf(copy.rows);
      if (got) local.base = got.base;
      return got && asState(got.state);
    }, () => textOf(copy.rows)));
  }
  if (old) oldKept = (await meet(() => parseState(old), () => old, true)).safe;
  if (found.length) {
    state = found.reduce((best, st) => (savedAt(st) > savedAt(best) ? st : best));
    if (state !== mine) local.mark();
    if (APP && state !== found[0]) outbox.mark();
  }
  if (oldKept) local.mark();
  // A store that didn't answer is asked again at once (and its copy merged).
  if (local.base === UNKNOWN) {
    startedFrom = cut(state);
    local.mark();
  }
  // A copy that holds what the companion sent is marked so, off the way to
  // the first paint, so that the next open needn't download it.
  if (typeof theirs === 'string') setTimeout(markHere);
  changed();
}

// The companion's answer to GET /api/state: its text ('' when it holds
// none), its stamp and its tag; `kept` for a 304 (the state of the tag it
// was asked with); null when it answered no state.
async function companionCopy(r) {
  if (r.status === 304) return { kept: true, stamp: stampOf(r), tag: r.headers.get('ETag') };
  if (r.status !== 200 && r.status !== 204) return null;
  return { text: r.status === 200 ? await r.text() : '', stamp: stampOf(r), tag: r.headers.get('ETag') };
}

// The stored stamp a reply carries; null from a companion that keeps none.
function stampOf(r) {
  const stamp = Number(r.headers.get('X-Stamp') ?? NaN);
  return Number.isSafeInteger(stamp) && stamp >= 0 ? stamp : null;
}

// What the companion last stored from this page: its stamp (the base of the
// next change; null when unknown, and then the whole state is posted), its
// tag (null from a companion that gives none), and the state it holds, cut
// into records (`change.cut`); null when unknown.
const sent = { stamp: null, tag: null, copy: null };

// Takes the companion's copy as the one changes are made against.
function startFrom({ text, stamp, tag }) {
  sent.stamp = stamp;
  sent.tag = tag;
  if (!text) sent.copy = cut(blank());
  else {
    try {
      sent.copy = cut(JSON.parse(text));
    } catch {
      sent.copy = null;
    }
  }
}

// This browser's store: what it holds (`base`, as `copy-layout.writesOf`
// takes it; `UNKNOWN` when it couldn't be read at start, and is read again
// before a write), the token of the last write of it this page knows it by
// (`token`; null when another window wrote since), the tag its marker names
// (`marked`), and
// whether a state still kept under the old key goes after the next write
// (`oldKept`). `written`: the bytes its writes stored.
const UNKNOWN = Symbol('unknown');
export const local = makeOutbox(storeHere, said);
local.base = UNKNOWN;
local.token = null;
local.marked = null;
local.written = 0;
let oldKept = false;
let startedFrom = null;  // the state the page started from without its store, cut

// A write that changes the store clears its marker; one that leaves it
// holding what the companion holds puts it back.
async function storeHere() {
  if (local.base === UNKNOWN) await readAgain();
  const mine = cut(state);
  const w = writesOf(local.base, mine, () => JSON.stringify(state));
  if (!nothing(w)) {
    const known = local.token;
    const token = newToken();
    const before = await writeCopy(w, token);
    local.token = known !== null && before === known ? token : null;
    local.marked = null;
    local.written += w.bytes;
  }
  local.base = mine;
  await markIfSent(mine);
  if (oldKept) {
    oldKept = false;
    try {
      localStorage.removeItem(OLD_KEY);
    } catch {}
  }
  return '';
}

const newToken = () => globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random()}`;

// Marks this browser's store, which holds `base`, as the companion's state
// of `sent.tag` when that is what the companion stored, and no other window
// wrote the store since this page did. A marker that isn't written costs the
// next open a download, nothing more.
function markIfSent(base) {
  const { tag } = sent;
  const { token } = local;
  if (!tag || sent.stamp === null || token === null || local.marked === tag || !holds(base, sent.copy)) return;
  return markCopy(tag, token).then((marked) => {
    if (marked) local.marked = tag;
    else if (local.token === token) local.token = null;
  }, () => {});
}

// The same while no write of the store is pending or under way.
function markHere() {
  if (!local.dirty && !local.inflight && local.base !== UNKNOWN) markIfSent(local.base);
}

// The store answers after all: what it holds that this page never saw
// stays, and what the page changed since it started goes over it
// (`change.merge`, as with another window's state).
async function readAgain() {
  const rows = await readCopy();
  local.token = rows.writes;
  local.marked = sentTag(rows);
  let got;
  try {
    const stored = stateOf(rows);
    got = stored && { base: stored.base, state: asState(stored.state) };
  } catch {
    got = null;
    await keepAside(textOf(rows));
  }
  local.base = got?.base ?? null;
  if (!got || !startedFrom) return;  // a list that can't be matched by id: this page's state goes
  state = { ...blank(), ...merge(got.state, state, startedFrom) };
  state.savedAt = Date.now();
  changed();
  if (APP) outbox.mark();
}

// This browser's store as it holds the state now, once what is pending is
// written; null when it holds none.
export async function storedHere() {
  await local.flush(false);
  return stateOf(await readCopy())?.state ?? null;
}

// The write to the companion: the state holds a change it hasn't stored
// (`dirty`), and the change route isn't known to be missing (`changeRoute`).
export const outbox = makeOutbox((outlive) => send(outlive).catch(() => APP_DOWN), said, { wait: POST_DELAY_MS });
outbox.changeRoute = true;

function persist() {
  state.savedAt = Date.now();
  local.mark();
  if (APP) outbox.mark();
}

// The status line while a write is refused: the first failing one's reason
// and delay; "Saved" once none fails.
function said() {
  const failing = [local, outbox].find((box) => box.failures);
  if (failing) {
    set({ unsaved: `Not saved yet: ${esc(failing.failure)}. Trying again in ${failing.retryIn / 1000} s.` });
    return;
  }
  set({ unsaved: '' });
  setSync(now().sync.phase, 'Saved', 'live');
}

// Sends the pending change to the companion; settles once it is stored or
// has failed (a failure is kept and tried again). With `outlive`, the
// request may finish after the page has gone.
export const appFlush = (outlive) => outbox.flush(outlive);

const APP_DOWN = "Cairnkeeper didn't answer";

// One request: what changed when the companion's copy is known and it takes
// changes, else the whole state. Gives the failure's reason, or '' once
// stored; a change made on an older copy is merged and sent again.
async function send(outlive) {
  const mine = cut(state);
  if (outbox.changeRoute && sent.stamp !== null && sent.copy && mine) {
    const change = diff(sent.copy, mine);
    if (empty(change)) return '';
    const body = changeBody(sent.stamp, change);
    const r = await appFetch('/api/state/change', { method: 'POST', body, keepalive: outlive && body.length < KEEPALIVE_MAX });
    if (r.ok) return took(r, mine);
    if (r.status === 409) return mergeStored();
    if (r.status !== 404 && r.status !== 405) return reason(r);
    outbox.changeRoute = false;  // an older companion: the whole state it is
  }
  const body = JSON.stringify(state);
  const r = await appFetch('/api/state', { method: 'POST', body, keepalive: outlive && body.length < KEEPALIVE_MAX });
  return r.ok ? took(r, mine) : reason(r);
}

// The companion stored `copy`: its stamp is the next base, and this
// browser's store is marked with its tag once it holds the same.
function took(r, copy) {
  sent.stamp = stampOf(r);
  sent.tag = r.headers.get('ETag');
  sent.copy = copy;
  markHere();
  return '';
}

// Another window wrote since this page's base: the companion's state is read
// again, this page's unsent records laid over it (`change.merge`), and the
// result sent at once.
async function mergeStored() {
  const copy = await appFetch('/api/state').then(companionCopy);
  let theirs;
  try {
    theirs = copy && (copy.text ? parseState(copy.text) : blank());
  } catch {}
  if (!theirs) return 'the stored state could not be read again';
  const base = sent.copy;
  startFrom(copy);
  // A companion copy whose records can't be matched by id: the whole state goes.
  if (sent.copy) state = { ...blank(), ...merge(theirs, state, base) };
  state.savedAt = Date.now();
  local.mark();
  changed();
  outbox.dirty = true;
  return '';
}

// A refused write's reason, as the companion gave it.
async function reason(r) {
  const text = (await r.text().catch(() => '')).trim();
  return text ? `${text} (${r.status})` : `the companion answered ${r.status}`;
}

// Going away, both writes start at once; this browser's, with one already
// under way, beside it (the store keeps their order, and it is made against
// what was stored before either, so it holds everything).
export function init() {
  addEventListener('pagehide', () => {
    appFlush(true);
    if (local.dirty) (local.inflight ? storeHere() : local.flush(true)).catch(() => {});
  });
}
