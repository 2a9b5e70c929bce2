// The tracker state `S`: kept in local storage at once and, in companion
// mode, posted to the companion 400 ms after the last change.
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

export let S = blank();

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
const savedAt = (state) => Number(state.savedAt) || 0;

// The newest of the stored texts that parse; on a tie the companion's. The
// companion's copy can be the older one when the page went away before its
// last change reached it: that change is then sent again. A text that doesn't
// parse, met before any that does, is put aside (`keepUnreadable`) before
// anything can overwrite it; with none left the page starts empty.
export async function load() {
  const texts = await storedTexts();
  S = blank();
  const found = [];
  for (const text of texts) {
    try {
      found.push(parseState(text));
    } catch (e) {
      if (!found.length) keepUnreadable(text, e.message);
    }
  }
  if (!found.length) return;
  S = found.reduce((best, st) => (savedAt(st) > savedAt(best) ? st : best));
  if (APP && S !== found[0]) save();
}

// The state text not yet posted to the companion.
export const outbox = { body: null };
let postTimer = 0;

export function save() {
  S.savedAt = Date.now();
  const text = JSON.stringify(S);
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
addEventListener('pagehide', () => appFlush(true));

// A new id: up to 8 base-36 digits of a random fraction.
function uid() {
  return Math.random().toString(36).slice(2, 10);
}

export function cur() {
  return S.chars.find((c) => c && c.id === S.active) || null;
}

export function newChar(name, cls, level) {
  const n = Number.parseInt(level, 10);
  const c = {
    id: uid(),
    name,
    cls,
    level: Number.isNaN(n) ? 1 : n,
    status: 'alive',
    created: Date.now(),
    done: { normal: {}, elite: {}, ultimate: {} },
    bonus: 0,
  };
  S.chars.push(c);
  S.active = c.id;
  save();
  return c;
}

// Drops the example records of older states. Saves only when something went,
// so that a first start leaves the companion without a file until a real change.
export function cleanState() {
  const before = S.chars.length;
  S.chars = S.chars.filter((c) => !c?.sample);
  if (S.chars.length === before && !('sampleSeeded' in S)) return;
  delete S.sampleSeeded;
  save();
}
