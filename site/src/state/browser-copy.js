// This browser's copy of the state: IndexedDB "ck-state", one object store
// "state" laid out as `state/copy-layout.js` says, and copies that couldn't
// be read kept aside in it under "aside/<time>". One connection stays open,
// so that a write asked for as the page goes away starts its transaction at
// once. Errors are plain texts: what the status line says after "Not saved
// yet: ". Local storage keeps a hint of the marker's tag (`TAG_HINT`),
// which `shell/early.js` can read before anything else runs.
import { TAG_HINT } from '../shell/early.js';
import { ORDER, RECORD, REST, SENT, WHOLE, WRITES, sealOf } from './copy-layout.js';

const DB = 'ck-state';
const STORE = 'state';
const ASIDE = 'aside/';
const READ_LIMIT_MS = 3000;    // a stuck store must not hold the page's start
const WRITE_LIMIT_MS = 15000;  // a first write of a large state takes a while

let db = null;
let opening = null;

function connect() {
  if (db) return Promise.resolve(db);
  opening ||= new Promise((resolve, reject) => {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => {
      db = req.result;
      // Kept unless the player clears it, not dropped when the disk runs low.
      navigator.storage?.persist?.().catch(() => {});
      // Another version of the page wants the store: let it have it, and
      // open again on the next write.
      db.onversionchange = () => { db.close(); db = null; };
      db.onclose = () => { db = null; };
      resolve(db);
    };
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error('another tab holds it'));
  }).finally(() => { opening = null; });
  return opening;
}

const range = (prefix) => IDBKeyRange.bound(prefix, prefix + '\uffff');

const LATE = new Error('late');

// Runs `op(store)` in one transaction (told to commit at once with `commit`,
// when `op` asks for nothing more later); gives `op`'s result once it has
// completed, or fails with the reason after `limit` ms.
function run(mode, op, limit, commit = false) {
  const work = () => new Promise((resolve, reject) => {
    let tx, result;
    try {
      tx = db.transaction(STORE, mode);
      result = op(tx.objectStore(STORE));
      if (commit) tx.commit?.();
    } catch (e) {
      return reject(e);
    }
    tx.oncomplete = () => resolve(typeof result === 'function' ? result() : result);
    tx.onabort = () => reject(tx.error || new Error('aborted'));
  });
  // With the connection open the transaction starts now, not a task later.
  const done = db ? work() : connect().then(() => work());
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(LATE), limit); });
  return Promise.race([done, late]).finally(() => clearTimeout(timer)).catch((e) => { throw new Error(reasonOf(e)); });
}

// A failed operation in the player's words.
function reasonOf(e) {
  if (e?.name === 'QuotaExceededError') return 'this browser has no room left for it';
  if (e === LATE) return "this browser's storage didn't answer";
  return `this browser's storage refused it (${e?.message || e?.name || e})`;
}

// The stored entries: `rest`, `order`, `whole`, `sent` (undefined when
// absent), `writes` ('' when absent) and `records` (id → text, in key order).
export function readCopy() {
  return run('readonly', (st) => {
    const rest = st.get(REST);
    const order = st.get(ORDER);
    const whole = st.get(WHOLE);
    const sent = st.get(SENT);
    const writes = st.get(WRITES);
    const keys = st.getAllKeys(range(RECORD));
    const texts = st.getAll(range(RECORD));
    return () => ({
      rest: rest.result,
      order: order.result,
      whole: whole.result,
      sent: sent.result,
      writes: writes.result ?? '',
      records: new Map(keys.result.map((k, i) => [k.slice(RECORD.length), texts.result[i]])),
    });
  }, READ_LIMIT_MS);
}

// Writes `w` (`copy-layout.writesOf`, sealed with `token`) in one
// transaction, committed at once; settles once it is stored, with the token
// of the write before it.
export function writeCopy(w, token) {
  forgetHint();
  const sealed = sealOf(w, token);
  return run('readwrite', (st) => {
    const before = st.get(WRITES);
    if (sealed.clear) {
      st.delete(range(RECORD));
      for (const key of [REST, ORDER, WHOLE]) st.delete(key);
    }
    for (const key of sealed.del) st.delete(key);
    for (const [key, value] of sealed.put) st.put(value, key);
    return () => before.result ?? '';
  }, WRITE_LIMIT_MS, true);
}

// Marks the entries as the companion's state of `tag` when the last write
// of them is still the one `token` names; settles with whether it did.
export function markCopy(tag, token) {
  return run('readwrite', (st) => {
    const last = st.get(WRITES);
    let marked = false;
    last.onsuccess = () => {
      marked = (last.result ?? '') === token;
      if (marked) st.put({ tag }, SENT);
    };
    return () => marked;
  }, WRITE_LIMIT_MS).then((marked) => {
    if (marked) keepHint(tag);
    return marked;
  });
}

// The hint goes before a write that clears the marker, and comes back once
// one has stored it: a hint without its marker costs a download, never a
// wrong state (the page open checks the marker).
function forgetHint() {
  try {
    localStorage.removeItem(TAG_HINT);
  } catch {}  // storage refused: no hint
}
function keepHint(tag) {
  try {
    localStorage.setItem(TAG_HINT, tag);
  } catch {}
}

// Keeps `text` aside, once: a text kept already gives its key again.
// Gives the key.
export function keepAside(text) {
  return run('readwrite', (st) => {
    const key = ASIDE + Date.now();
    const keys = st.getAllKeys(range(ASIDE));
    const texts = st.getAll(range(ASIDE));
    let found = '';
    texts.onsuccess = () => {
      found = keys.result[texts.result.indexOf(text)] || '';
      if (!found) st.put(text, key);
    };
    return () => found || key;
  }, WRITE_LIMIT_MS);
}
