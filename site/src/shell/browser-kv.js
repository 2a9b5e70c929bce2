// The browser store: IndexedDB "qarn-sync", one object store "kv". Each call
// opens the database, runs one transaction and gives the request's result once
// the transaction completes. A store that hangs (a blocked upgrade, a stuck
// disk) must not hold sync up, so calls fail after 3000 ms unless told otherwise.
const KV_DB = 'qarn-sync';
const KV_STORE = 'kv';
const KV_TIMEOUT_MS = 3000;

function kvOpen() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(KV_DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(KV_STORE);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

// Runs `op(store)` in one transaction; `limit` 0 waits as long as it takes.
function kvRun(mode, op, limit = KV_TIMEOUT_MS) {
  const work = kvOpen().then((db) => new Promise((resolve, reject) => {
    let tx, req;
    try {
      tx = db.transaction(KV_STORE, mode);
      req = op(tx.objectStore(KV_STORE));
    } catch (e) {
      db.close();
      return reject(e);
    }
    tx.oncomplete = () => { db.close(); resolve(req.result); };
    tx.onerror = () => { db.close(); reject(tx.error || req.error); };
    tx.onabort = () => { db.close(); reject(tx.error || new Error('storage aborted')); };
  }));
  if (!limit) return work;
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('storage timeout')), limit); });
  return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

export const kv = {
  get: (key, limit) => kvRun('readonly', (st) => st.get(key), limit),
  put: (key, value, limit) => kvRun('readwrite', (st) => st.put(value, key), limit),
  del: (key, limit) => kvRun('readwrite', (st) => st.delete(key), limit),
  // Many puts in one transaction: [[key, value], …].
  putAll: (entries, limit) => kvRun('readwrite', (st) => {
    for (const [key, value] of entries) st.put(value, key);
    return { result: entries.length };
  }, limit),
  // Keys and values from `lo` to `hi`, both included.
  keys: (lo, hi) => kvRun('readonly', (st) => st.getAllKeys(IDBKeyRange.bound(lo, hi))),
  values: (lo, hi) => kvRun('readonly', (st) => st.getAll(IDBKeyRange.bound(lo, hi))),
  // [key, value] pairs from `lo` to `hi`, read in one transaction.
  entries: (lo, hi) => kvRun('readonly', (st) => {
    const range = IDBKeyRange.bound(lo, hi);
    const keys = st.getAllKeys(range);
    const values = st.getAll(range);
    return { get result() { return keys.result.map((k, i) => [k, values.result[i]]); } };
  }),
  delRange: (lo, hi, limit) => kvRun('readwrite', (st) => st.delete(IDBKeyRange.bound(lo, hi)), limit),
};
