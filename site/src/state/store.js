// The tracker's stored state, owned here alone. Readers call `get()`; every
// change goes through `update(fn)`, which applies it, stamps `savedAt`, keeps
// the state in local storage at once and, in companion mode, posts it to the
// companion 400 ms after the last change, then tells the subscribers once the
// task that changed it has run (however many changes it made).
import { APP, ON_APP_PORT, appFetch, appInfo } from '../shell/link.js';
import { keepUnreadable } from './rescue.js';

export const STORE_KEY = 'qarn-tracker-v1';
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
  const companion = ON_APP_PORT ? (globalThis.ckEarly?.state ?? appFetch('/api/state')).then((r) => (r.status === 200 ? r.text() : ''), () => '') : null;
  const texts = [];
  if (await appInfo) {
    const text = await companion;
    if (text) texts.push(text);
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

// The state text not yet posted to the companion.
export const outbox = { body: null };
let postTimer = 0;

function persist() {
  state.savedAt = Date.now();
  const text = JSON.stringify(state);
  try {
    localStorage.setItem(STORE_KEY, text);
  } catch {}
  if (!APP) return;
  outbox.body = text;
  clearTimeout(postTimer);
  postTimer = setTimeout(() => appFlush(false), POST_DELAY_MS);
}

// Sends the pending state to the companion. With `outlive`, the request may
// finish after the page has gone. A body that never reached the companion
// waits for the next flush, unless a newer one is pending by then.
export function appFlush(outlive) {
  if (outbox.body === null) return Promise.resolve();
  const body = outbox.body;
  outbox.body = null;
  clearTimeout(postTimer);
  const keepalive = !!outlive && body.length < KEEPALIVE_MAX;
  return appFetch('/api/state', { method: 'POST', body, keepalive }).then(
    () => {},
    () => {
      if (outbox.body === null) outbox.body = body;
    },
  );
}

export function init() {
  addEventListener('pagehide', () => appFlush(true));
}
