// Save copies: every save read cleanly is kept in the browser store under
// "save:<folder key>", so that a later visit shows the characters before any
// folder is connected, and a newer reader can read them again
// (`sync/replay.js`). Beside each copy, under "read:<folder key>", what that
// read gave ({ mod, at, v, report, softcore }): small, so that a page open
// takes every save whose file hasn't changed since from there, without its
// bytes (`keptStamps` in `sync/ingest.js`). In companion mode the saves lie
// beside the companion and no copy is ever read back (`replay` is web
// mode's): only what the reads gave is kept.
import { APP } from '../shell/link.js';
import { kv } from '../shell/browser-kv.js';

const COPY_FIRST = 'save:';
const COPY_LAST = 'save:\uffff';
const READ_FIRST = 'read:';
const READ_LAST = 'read:\uffff';

// Keeps the copies of one check, and what their reads gave, in one
// transaction: each { key, buf, mod, read, at }, `buf` null for a copy kept
// already (then `at` is when it was). A store that doesn't answer loses
// them, nothing else.
export function keepCopies(list) {
  if (!list.length) return;
  const now = Date.now();
  const entries = list.flatMap(({ key, buf, mod, read, at = now }) => [
    ...(buf && !APP ? [[COPY_FIRST + key, { folder: key, mod, buf, at }]] : []),
    [READ_FIRST + key, { ...read, mod, at }],
  ]);
  kv.putAll(entries, 0).catch(() => {});
}

// In companion mode, the copies an earlier version kept there, which nothing
// reads: they only took room in the browser's storage.
export function dropUnreadCopies() {
  if (APP) kv.delRange(COPY_FIRST, COPY_LAST, 0).catch(() => {});
}

// Every copy kept: { folder, mod, buf, at }.
export function keptCopies() {
  return kv.values(COPY_FIRST, COPY_LAST);
}

// What every kept read gave, by folder key.
export async function keptReads() {
  const reads = await kv.entries(READ_FIRST, READ_LAST);
  return new Map(reads.map(([k, v]) => [k.slice(READ_FIRST.length), v]));
}

// Deletes every copy and what its read gave; gives the number of copies.
export async function forgetCopies() {
  const keys = await kv.keys(COPY_FIRST, COPY_LAST);
  await kv.delRange(READ_FIRST, READ_LAST);
  await kv.delRange(COPY_FIRST, COPY_LAST);
  return keys.length;
}
