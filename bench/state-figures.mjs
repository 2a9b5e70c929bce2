// The figures of a state that grows with the player, each beside its goal,
// measured on the build it is given, in one run. The page syncs 300
// characters itself (the real hardcore saves under as many folder names, in
// Steam's Proton prefix), then 100 graves with kept saves join them and
// every journal is filled with a whole run, in Chromium with a profile on
// disk, as the app window has:
//   - first start with 300 saves: a new data folder and profile, from the
//     page's load until its sync is live;
//   - the page opened again with nothing changed, the companion and the
//     browser started again (over its profile): until sync is live, and what
//     that open downloads (encoded bytes; a 304 counts its headers);
//   - a check at rest: every request the page makes over 32 s of rest
//     (listings included), per check;
//   - one changed save (its file written again, as the game does every few
//     seconds of play), N times after 30 not counted (past the set-up's own
//     checkpoint): the bytes the page writes to its storage (local storage's
//     texts, IndexedDB's values), the state's bodies it sends (the check's
//     request, which writes nothing, told apart), and what the companion
//     writes to disk (/proc/<pid>/io: its database, the database's journal
//     and checkpoints, its log), per change;
//   - the browser's memory over those N changes (every process of the
//     browser, the proportional shares of its own memory summed): at start, once a forced
//     collection has let go of what the open used, then at the end, and
//     after a forced collection there;
//   - web mode holding 1,000 characters: whether every edit outlives a
//     restart of the browser;
//   - Live Play's model from the relayed text and its fog reads
//     (`geometryFigures()` of bench/live-geometry.mjs).
// By default the N = 300 changes come as fast as the page takes them (its
// clock moved on 4 s after each); --minutes=M makes them one per 4 s in real
// time, M minutes long (the goal's measure: --minutes=20).
//
// Usage: node bench/state-figures.mjs [path/to/cairnkeeper] [--minutes=M] [--tree=DIR]
//   (default: CK_BIN, else build/cairnkeeper; Chromium from CK_CHROMIUM).
//   --tree: the source tree whose bench/live-geometry.mjs gives the Live Play
//   rows (the build's own, for an older build), default this one. The script
//   re-runs itself in a network namespace of its own (isolated.mjs).
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { binary, request, root, startCompanion, tempHome, waitFor } from '../tests/companion/harness.mjs';
import { APP_URL, launchOptions } from '../tests/e2e/browser.mjs';
import { hardcoreSaves, homeWith, webFront } from './bench-companion.mjs';
import { character, fullJournal } from './bench-characters.mjs';
import { isolate } from './isolated.mjs';

const args = process.argv.slice(2);
isolate(import.meta.url, args);
const option = (name) => args.find((a) => a.startsWith(`--${name}=`))?.split('=')[1];
const minutes = Number(option('minutes')) || 0;
const tree = path.resolve(option('tree') || root);
const CHANGE_MS = 4000;
const CHANGES = minutes ? Math.round((minutes * 60000) / CHANGE_MS) : 300;
const CHARACTERS = 300;
const GRAVES = 100;
const WARM_UP = 30;  // changes before the figures: past the set-up's own checkpoint
const WEB_CHARACTERS = 1000;
const REST_MS = 32000;  // eight checks, a folder rescan among them
const LONG = 900000;    // an older build reads every save at each open

// What the page needs from the benchmark, put in before its own scripts: its
// storage writes counted (local storage's key and text, IndexedDB's values
// walked), and its state read and changed on this build's page (`ck`) or an
// older one (whose names sit on the window: `S`, `save`, `appFlush`).
function pageHelpers() {
  const writes = { storage: 0 };
  const sizeOf = (v, seen) => {
    if (v === null || v === undefined) return 0;
    if (typeof v === 'string') return v.length;
    if (typeof v !== 'object') return 8;
    if (v instanceof ArrayBuffer || ArrayBuffer.isView(v)) return v.byteLength;
    if (v instanceof Blob) return v.size;
    if (seen.has(v)) return 0;
    seen.add(v);
    const entries = v instanceof Map ? [...v] : Object.entries(v);
    return entries.reduce((n, [k, x]) => n + sizeOf(k, seen) + sizeOf(x, seen), 0);
  };
  const setItem = globalThis.Storage.prototype.setItem;
  globalThis.Storage.prototype.setItem = function (k, v) {
    setItem.call(this, k, v);  // a refused write throws before it counts
    writes.storage += String(k).length + String(v).length;
  };
  for (const m of ['put', 'add']) {
    const write = globalThis.IDBObjectStore.prototype[m];
    globalThis.IDBObjectStore.prototype[m] = function (...a) {
      const r = write.apply(this, a);
      writes.storage += sizeOf(a[0], new Set()) + sizeOf(a[1], new Set());
      return r;
    };
  }
  globalThis.benchPage = {
    writes,
    state: () => (globalThis.ck?.get ? globalThis.ck.get() : globalThis.S),
    change(fn) {
      if (globalThis.ck?.update) return globalThis.ck.update(fn);
      fn(globalThis.S);
      globalThis.save();
    },
    flush: () => (globalThis.ck?.flush ?? globalThis.appFlush)(false),
    synced: () => (globalThis.ck?.session
      ? globalThis.ck.session().sync.phase === 'synced'
      : /^Live/.test(globalThis.document.querySelector('#syncStatus')?.textContent || '')),
    started: () => globalThis.ck?.started,
  };
}

const ms = (x) => `${x.toFixed(x < 10 ? 2 : 0)} ms`;
const s = (x) => `${(x / 1000).toFixed(2)} s`;
const kb = (b) => (b >= 10000 ? `${(b / 1000).toFixed(1)} kB` : `${Math.round(b)} B`);
const mb = (b) => `${(b / 1e6).toFixed(b < 1e7 ? 2 : 1)} MB`;
const pause = (t) => new Promise((r) => setTimeout(r, t));

const rows = [];
const row = (what, measured, goal) => {
  rows.push([what, measured, goal]);
  console.log(`  ${what}: ${measured}`);
};

// Chromium over the profile in `dir`, as the app window runs over its own.
async function openBrowser(dir) {
  const context = await chromium.launchPersistentContext(dir, { ...launchOptions, viewport: { width: 1440, height: 900 } });
  context.setDefaultTimeout(60000);
  await context.addInitScript(pageHelpers);
  return context;
}

// Loads `url` in a new page of `context`: the time until the page's sync is live.
async function openUntilSynced(context, url) {
  const page = await context.newPage();
  const t0 = performance.now();
  await page.goto(url);
  await page.waitForFunction(() => globalThis.benchPage.synced(), null, { timeout: LONG, polling: 20 });
  return { page, took: performance.now() - t0 };
}

// The processes of the browser: every descendant of this process but the companion's.
function browserPids(companionPid) {
  const parent = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}  // gone meanwhile
  }
  const under = (pid, top) => {
    for (let p = pid; p > 1; p = parent.get(p)) if (p === top) return true;
    return false;
  };
  return [...parent.keys()].filter((p) => p !== process.pid && under(p, process.pid) && !under(p, companionPid));
}

// The browser's memory by kind of process (the browser itself, "renderer",
// "gpu-process", "utility" and so on, from its --type), in bytes, `all` their
// sum: each process's proportional share of its anonymous and shared memory
// and swap. Pages of files (the browser's program, its libraries, fonts) are
// left out: every other Chromium on the machine shares them, so their share
// here moves as other programs come and go.
function browserMemory(companionPid) {
  const by = { all: 0 };
  for (const pid of browserPids(companionPid)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = ['Pss_Anon', 'Pss_Shmem', 'SwapPss'].reduce((n, k) => n + Number(rollup.match(new RegExp(`^${k}:\\s+(\\d+) kB`, 'm'))[1]) * 1024, 0);
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = cmd.match(/--utility-sub-type=([\w.]+)/)?.[1].split('.')[0] ?? cmd.match(/--type=([\w-]+)/)?.[1] ?? 'browser';
      by[kind] = (by[kind] || 0) + pss;
      by.all += pss;
    } catch {}  // gone meanwhile
  }
  return by;
}

const diskWrites = (pid) => Number(fs.readFileSync(`/proc/${pid}/io`, 'utf8').match(/^write_bytes:\s+(\d+)/m)[1]);

// A grave of the Hall as sync lays one down, with its last save kept.
function grave(i) {
  const save = hardcoreSaves[i % hardcoreSaves.length];
  const diedAt = Date.UTC(2026, 0, 2) + i * 60000;
  const c = character(i);
  delete c.gearNames;  // as the synced characters: no game data, so no gear looked up
  return { ...c, id: (2e7 + i).toString(36), name: `Fallen ${i}`, link: `main/_Grave${i}`, status: 'fallen',
    diedAt, deathLevel: 50, cause: '', killedBy: 'tagHeroGhostH05', keptSave: { size: save.length, mod: diedAt, at: diedAt } };
}

// The graves laid down and every journal filled, in one change; once the
// companion holds them, the graves' saves kept.
async function growState(page) {
  const graves = Array.from({ length: GRAVES }, (_, i) => grave(i));
  await page.evaluate(({ journal, dead }) => {
    globalThis.benchPage.change((st) => {
      st.chars.push(...dead);
      for (const c of st.chars) c.journal = journal;
    });
    return globalThis.benchPage.flush();
  }, { journal: fullJournal(), dead: graves });
  const whole = await waitFor(async () => {
    const r = await request('/api/state');
    return r.status === 200 && JSON.parse(r.body).chars?.length === CHARACTERS + GRAVES && r.body;
  }, { timeout: 120000, every: 500 });
  for (const [i, g] of graves.entries()) {
    const r = await request(`/api/grave-save?id=${g.id}`, { method: 'PUT', body: hardcoreSaves[i % hardcoreSaves.length],
      headers: { 'Content-Type': 'application/octet-stream' } });
    if (r.status !== 200) throw new Error(`grave save ${g.id}: ${r.status} ${r.body}`);
  }
  return whole.length;
}

// What `page`'s loads download, from the DevTools protocol's network events:
// encoded bytes (headers and body as they came) by kind of address.
async function downloads(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const urls = new Map();
  const got = { page: 0, assets: 0, api: 0, apiPaths: {}, assetRequests: 0, cached: 0, revalidated: 0 };
  const raw = new Map();  // the status as it came: a revalidated asset's 304 shows only here
  cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response));
  cdp.on('Network.responseReceivedExtraInfo', (e) => raw.set(e.requestId, e.statusCode));
  cdp.on('Network.loadingFinished', (e) => {
    const res = urls.get(e.requestId);
    if (!res) return;
    const p = new URL(res.url).pathname;
    const kind = p === '/' || p === '/index.html' ? 'page' : p.startsWith('/api/') ? 'api' : 'assets';
    got[kind] += e.encodedDataLength;
    if (kind === 'api') got.apiPaths[p] = (got.apiPaths[p] || 0) + e.encodedDataLength;
    if (kind !== 'assets') return;
    got.assetRequests++;
    if (res.fromDiskCache || res.fromMemoryCache) got.cached++;
    else if (raw.get(e.requestId) === 304) got.revalidated++;
  });
  return got;
}

// The page's requests over `span` ms, told apart into checks by the pauses between them.
async function restingChecks(page, span) {
  const seen = [];
  const note = (r) => seen.push({ at: performance.now(), path: new URL(r.url()).pathname });
  page.on('request', note);
  await pause(span);
  page.off('request', note);
  let checks = 0;
  seen.forEach((r, i) => { if (i === 0 || r.at - seen[i - 1].at > 1000) checks++; });
  return { requests: seen.length, checks, listings: seen.filter((r) => r.path === '/api/ls').length };
}

// `count` rewrites of one save, the `first` one on, each awaited until the
// page has sent the change it made: the bytes each part wrote, summed; each
// change's total (`each`); and the largest change, with its parts and its
// place in the run. Only the state's own posts count as posted; the check's
// request, which writes nothing, is summed apart (`asked`).
async function changes(page, companion, file, { first = 0, count = CHANGES } = {}) {
  const bytes = fs.readFileSync(file);
  let posted = 0;
  let asked = 0;
  const note = (r) => {
    if (r.method() === 'GET') return;
    const n = r.postDataBuffer()?.length ?? 0;
    if (new URL(r.url()).pathname.startsWith('/api/state')) posted += n;
    else asked += n;
  };
  page.on('request', note);
  const sums = { storage: 0, posted: 0, disk: 0, asked: 0, each: [], largest: { total: 0 }, seconds: 0 };
  const t0 = performance.now();
  for (let i = first; i < first + count; i++) {
    const at = performance.now();
    const was = { storage: await page.evaluate(() => globalThis.benchPage.writes.storage), posted, asked, disk: diskWrites(companion.proc.pid) };
    const sent = page.waitForResponse((r) => r.request().method() !== 'GET' && new URL(r.url()).pathname.startsWith('/api/state'), { timeout: 60000 });
    fs.writeFileSync(file, bytes);
    fs.utimesSync(file, new Date(), new Date(Date.UTC(2026, 1, 1) + i * CHANGE_MS));
    if (!minutes) await page.clock.fastForward(CHANGE_MS);
    await sent;
    // The companion's write ends before its answer: what it writes for the change is in.
    const one = { storage: await page.evaluate(() => globalThis.benchPage.writes.storage) - was.storage,
      posted: posted - was.posted, disk: diskWrites(companion.proc.pid) - was.disk };
    for (const k of ['storage', 'posted', 'disk']) sums[k] += one[k];
    sums.asked += asked - was.asked;
    const total = one.storage + one.posted + one.disk;
    sums.each.push(total);
    if (total > sums.largest.total) sums.largest = { ...one, total, at: i + 1 - first };
    if (minutes) await pause(at + CHANGE_MS - performance.now());
  }
  page.off('request', note);
  sums.seconds = (performance.now() - t0) / 1000;
  return sums;
}

async function forcedCollection(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
  await pause(2000);  // the other processes answer the pressure in their own time
}

// Web mode with `WEB_CHARACTERS` characters, every journal full: three edits,
// then the browser closed and opened again over its profile. What the page then holds.
async function webModeKeeps() {
  const profile = tempHome('ck-bench-web-');
  const front = await webFront();
  const edits = [['name', WEB_CHARACTERS - 1, 'Edited'], ['bonus', 500, 3], ['level', 1, 77]];
  try {
    let context = await openBrowser(profile);
    let page = await context.newPage();
    await page.goto(front.url);
    await page.evaluate(() => globalThis.benchPage.started());
    const templates = hardcoreSaves.map((_, i) => character(i));
    await page.evaluate(({ tpl, journal, n }) => globalThis.benchPage.change((st) => {
      st.chars = Array.from({ length: n }, (_, i) => ({ ...tpl[i % tpl.length], id: (3e7 + i).toString(36), name: `Web ${i}`, link: '', journal }));
      st.active = st.chars[0].id;
    }), { tpl: templates, journal: fullJournal(), n: WEB_CHARACTERS });
    for (const [key, i, value] of edits) {
      await page.evaluate(([k, j, v]) => globalThis.benchPage.change((st) => { st.chars[j][k] = v; }), [key, i, value]);
    }
    const size = await page.evaluate(() => JSON.stringify(globalThis.benchPage.state()).length);
    await pause(3000);  // the browser's own writes settle, as they would before a player closes it
    await context.close();
    context = await openBrowser(profile);
    page = await context.newPage();
    await page.goto(front.url);
    await page.evaluate(() => globalThis.benchPage.started());
    const held = await page.waitForFunction(() => globalThis.benchPage.state()?.chars?.length, null, { timeout: 15000 })
      .then(() => page.evaluate(() => globalThis.benchPage.state().chars), () => []);
    await context.close();
    const kept = edits.filter(([key, i, value]) => held[i]?.[key] === value).length;
    return { size, characters: held.length, kept, edits: edits.length };
  } finally {
    await front.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

console.log(`binary: ${binary}`);
console.log(`changes: ${CHANGES}, ${minutes ? `one per 4 s in real time (${minutes} min)` : 'back to back, the page\'s clock moved on 4 s after each (--minutes=20 for the real measure)'}`);
const h = homeWith(CHARACTERS, hardcoreSaves);
const start = () => startCompanion({ home: h.home, env: { CK_SITE: 'http://127.0.0.1:9/' } });
let companion = await start();
const profile = path.join(h.home, 'window');
try {
  let context = await openBrowser(profile);
  const first = await openUntilSynced(context, APP_URL);
  const count = await first.page.evaluate(() => globalThis.benchPage.state().chars.length);
  row(`first start with ${CHARACTERS} saves, until sync is live`, `${s(first.took)} (${count} characters)`, '<= 3 s');
  const stateSize = await growState(first.page);
  console.log(`  state: ${CHARACTERS} characters and ${GRAVES} graves, full journals: ${mb(stateSize)} as /api/state gives it`);
  await context.close();
  // A new session of play: the companion started again, then the browser.
  await companion.stop();
  companion = await start();

  context = await openBrowser(profile);
  const blank = context.pages()[0] ?? await context.newPage();
  const got = await downloads(context, blank);
  const t0 = performance.now();
  await blank.goto(APP_URL);
  await blank.waitForFunction(() => globalThis.benchPage.synced(), null, { timeout: LONG, polling: 20 });
  row('page open with nothing changed, until sync is live', s(performance.now() - t0), '<= 1 s');
  const apiPaths = Object.entries(got.apiPaths).sort((a, b) => b[1] - a[1]).map(([p, n]) => `${p} ${kb(n)}`).join(', ');
  row('a warm open downloads', `${kb(got.page + got.assets + got.api)}: the page ${kb(got.page)}; ${got.assetRequests} assets `
    + `${kb(got.assets)} (${got.cached} from the cache, ${got.revalidated} revalidated); the API ${kb(got.api)} (${apiPaths || 'none'})`, 'only the page');
  await pause(1000);
  const rest = await restingChecks(blank, REST_MS);
  row('a check at rest', `${(rest.requests / Math.max(1, rest.checks)).toFixed(1)} requests `
    + `(${rest.requests} in ${rest.checks} checks over ${REST_MS / 1000} s, ${rest.listings} of them listings)`, '1 request');
  await context.close();

  context = await openBrowser(profile);
  if (!minutes) await context.clock.install();
  const { page } = await openUntilSynced(context, APP_URL);
  const cdp = await context.newCDPSession(page);
  const heap = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;
  // The set-up wrote the whole state at once: SQLite moves that out of its
  // journal at the first checkpoint, a few changes on. Changes before it
  // aren't counted, so that the figure is a changed save's own.
  await changes(page, companion, path.join(h.saves, h.paths[0]), { count: WARM_UP });
  // The start once the open's own work has let go of its memory.
  await forcedCollection(context, page);
  const memStart = { ...browserMemory(companion.proc.pid), heap: await heap() };
  const sums = await changes(page, companion, path.join(h.saves, h.paths[0]), { first: WARM_UP });
  const memEnd = { ...browserMemory(companion.proc.pid), heap: await heap() };
  await forcedCollection(context, page);
  const memGC = { ...browserMemory(companion.proc.pid), heap: await heap() };
  const per = (k) => sums[k] / CHANGES;
  const big = sums.largest;
  const median = [...sums.each].sort((a, b) => a - b)[CHANGES >> 1];
  row('one changed save: written in total', `${kb(per('storage') + per('posted') + per('disk'))} (browser storage ${kb(per('storage'))}`
    + ` + post ${kb(per('posted'))} + disk ${kb(per('disk'))}), mean of ${CHANGES}; median ${kb(median)}; the largest ${kb(big.total)}`
    + ` (change ${big.at}: ${kb(big.storage)} + ${kb(big.posted)} + ${kb(big.disk)}), after ${WARM_UP} not counted;`
    + ` the check's own request, which writes nothing, ${kb(per('asked'))} more`, '<= 50 kB');
  const pct = (x) => `${x >= memStart.all ? '+' : ''}${((100 * (x - memStart.all)) / memStart.all).toFixed(0)} %`;
  row(`browser memory over ${CHANGES} changes (${minutes ? `${minutes} min` : `${sums.seconds.toFixed(0)} s, not 20 min`})`,
    `${mb(memStart.all)} -> ${mb(memEnd.all)} (${pct(memEnd.all)}); after a forced collection ${mb(memGC.all)} (${pct(memGC.all)})`,
    'within 10 % of its start');
  const kinds = Object.keys(memStart).filter((k) => k !== 'all');
  console.log(`  where it is (start -> end -> after the collection): ${kinds.map((k) => `${k === 'heap' ? 'the page\'s JS heap' : k} `
    + `${[memStart, memEnd, memGC].map((m) => mb(m[k] || 0)).join(' -> ')}`).join('; ')}`);
  await context.close();

  const web = await webModeKeeps();
  row(`web mode holds ${WEB_CHARACTERS} characters`, `${web.characters} characters and ${web.kept} of ${web.edits} edits `
    + `after a restart (state ${mb(web.size)})`, 'every edit kept');
} finally {
  await companion.stop();
  fs.rmSync(h.home, { recursive: true, force: true });
}

const { geometryFigures } = await import(pathToFileURL(path.join(tree, 'bench/live-geometry.mjs')).href);
for (const r of geometryFigures().filter((g) => g.goal !== null)) {
  row(`${r.what}, ${r.areas} areas`, `${ms(r.ms)} cold (processor ${ms(r.cpu)}), then ${ms(r.warm)}`, `< ${r.goal} ms`);
}

console.log('');
const w = [0, 1].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const [a, b, c] of rows) console.log(`${a.padEnd(w[0])}  ${b.padEnd(w[1])}  goal: ${c}`);
