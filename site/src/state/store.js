// The tracker's stored state, owned here alone. Readers call `get()`; every
// change goes through `update(fn)`, which applies it, stamps `savedAt`, keeps
// the state in local storage at once and, in companion mode, sends the
// companion what changed 400 ms after the last change, then tells the
// subscribers once the task that changed it has run (however many changes it
// made).
import { APP, ON_APP_PORT, appFetch, appInfo } from '../shell/link.js';
import { esc } from '../shell/shared.js';
import { changeBody, cut, diff, empty, merge } from './change.js';
import { keepUnreadable } from './rescue.js';
import { now, setSync } from './session.js';

export const STORE_KEY = 'qarn-tracker-v1';
const POST_DELAY_MS = 400;
const KEEPALIVE_MAX = 60000;  // browsers cap the bodies of keep-alive requests
const RETRY_FIRST_MS = 1000;
const RETRY_MAX_MS = 60000;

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

// A stored text as a state record; throws a plain message when it isn't one.
function parseState(text) {
  const stored = JSON.parse(text);
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) throw new Error('not a tracker record');
  if ('chars' in stored && !Array.isArray(stored.chars)) throw new Error('its character list is not a list');
  return { ...blank(), ...stored };
}

// The stored texts, the companion's copy first, then this browser's. The
// companion is asked for its copy beside /api/info (first thing, by
// `shell/early.js`), not after it.
async function storedTexts() {
  const companion = ON_APP_PORT ? (globalThis.ckEarly?.state ?? appFetch('/api/state')).then(companionCopy, () => null) : null;
  const texts = [];
  if (await appInfo) {
    const copy = await companion;
    if (copy) startFrom(copy);
    if (copy?.text) texts.push(copy.text);
  }
  try {
    const local = localStorage.getItem(STORE_KEY);
    if (local) texts.push(local);
  } catch {}  // storage refused: nothing to read there
  return texts;
}

// When a state was last changed; copies from before the stamp count as oldest.
const savedAt = (st) => Number(st.savedAt) || 0;

// The newest of the stored texts that parse; on a tie the companion's. The
// companion's copy can be the older one when the page went away before its
// last change reached it: that change is then sent again. A text that doesn't
// parse, met before any that does, is put aside (`keepUnreadable`) before
// anything can overwrite it; with none left the page starts empty.
export async function load() {
  const texts = await storedTexts();
  state = blank();
  const found = [];
  for (const text of texts) {
    try {
      found.push(parseState(text));
    } catch (e) {
      if (!found.length) keepUnreadable(STORE_KEY, text, e.message);
    }
  }
  if (found.length) {
    state = found.reduce((best, st) => (savedAt(st) > savedAt(best) ? st : best));
    if (APP && state !== found[0]) persist();
  }
  changed();
}

// The companion's answer to GET /api/state: its text ('' when it holds
// none) and its stamp; null when it answered no state.
async function companionCopy(r) {
  if (r.status !== 200 && r.status !== 204) return null;
  return { text: r.status === 200 ? await r.text() : '', stamp: stampOf(r) };
}

// The stored stamp a reply carries; null from a companion that keeps none.
function stampOf(r) {
  const stamp = Number(r.headers.get('X-Stamp') ?? NaN);
  return Number.isSafeInteger(stamp) && stamp >= 0 ? stamp : null;
}

// What the companion last stored from this page: its stamp (the base of the
// next change; null when unknown, and then the whole state is posted) and
// the state it holds, cut into records (`change.cut`); null when unknown.
const sent = { stamp: null, copy: null };

// Takes the companion's copy as the one changes are made against.
function startFrom({ text, stamp }) {
  sent.stamp = stamp;
  if (!text) sent.copy = cut(blank());
  else {
    try {
      sent.copy = cut(JSON.parse(text));
    } catch {
      sent.copy = null;
    }
  }
}

// The write to the companion: `dirty` while the state holds a change it
// hasn't stored; one request at a time (`inflight`); a refused or failed one
// is kept and tried again after a delay that doubles (`failures`).
export const outbox = { dirty: false, inflight: null, failures: 0, changeRoute: true };
let postTimer = 0;
let retryTimer = 0;

function persist() {
  state.savedAt = Date.now();
  const text = JSON.stringify(state);
  try {
    localStorage.setItem(STORE_KEY, text);
  } catch {}
  if (!APP) return;
  outbox.dirty = true;
  clearTimeout(postTimer);
  postTimer = setTimeout(() => {
    postTimer = 0;
    appFlush(false);
  }, POST_DELAY_MS);
}

// Sends the pending change to the companion; settles once it is stored or
// has failed (a failure is kept and tried again). With `outlive`, the
// request may finish after the page has gone.
export function appFlush(outlive) {
  if (outbox.inflight) return outbox.inflight.then(() => appFlush(outlive));
  if (!outbox.dirty) return Promise.resolve();
  clearTimeout(postTimer);
  postTimer = 0;
  clearTimeout(retryTimer);
  outbox.dirty = false;
  outbox.inflight = send(!!outlive).then(
    (failure) => settle(failure),
    () => settle(APP_DOWN),
  );
  return outbox.inflight;
}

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

// The companion stored `copy`: its stamp is the next base.
function took(r, copy) {
  sent.stamp = stampOf(r);
  sent.copy = copy;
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
  try {
    localStorage.setItem(STORE_KEY, JSON.stringify(state));
  } catch {}
  changed();
  outbox.dirty = true;
  return '';
}

// A refused write's reason, as the companion gave it.
async function reason(r) {
  const text = (await r.text().catch(() => '')).trim();
  return text ? `${text} (${r.status})` : `the companion answered ${r.status}`;
}

// After a request: a failure keeps the change, says so and tries again
// later; a success after failures says "Saved"; a change made meanwhile
// goes out on its own timer, or at once after a merge.
function settle(failure) {
  outbox.inflight = null;
  if (failure) {
    outbox.dirty = true;
    const delay = Math.min(RETRY_FIRST_MS * 2 ** outbox.failures, RETRY_MAX_MS);
    outbox.failures++;
    // Away, the companion's note says why; the change is kept all the same.
    if (!now().away) setSync(now().sync.phase, `Not saved yet: ${esc(failure)}. Trying again in ${delay / 1000} s.`, 'warn');
    clearTimeout(retryTimer);
    retryTimer = setTimeout(() => appFlush(false), delay);
    return;
  }
  if (outbox.failures) {
    outbox.failures = 0;
    setSync(now().sync.phase, 'Saved', 'live');
  }
  if (outbox.dirty && !postTimer) appFlush(false);  // after a merge
}

export function init() {
  addEventListener('pagehide', () => appFlush(true));
}
