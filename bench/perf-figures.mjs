// The companion's and the page's performance figures, each beside its goal,
// measured on the build it is given, in one run:
//   - bytes (bodies, both ways) and requests of one idle sync check (no save changed), with 30 and
//     300 characters: the real page in Chromium, its requests counted; and with 300 the requests
//     of a check at rest with the folder tree's listings included, over a rescan period and more;
//   - /api/read of one save with 1 and 300 characters;
//   - a GET on a kept-alive connection (/api/ping);
//   - the page: time to first byte;
//   - the page's start in companion mode at 1440x900, opened again as the
//     app window is (its profile keeps a copy of the state): first paint, the
//     synced character on screen and whether an empty tracker showed before
//     it; and in both modes every request to the internet on load;
//   - the companion's RSS after start and after 10 minutes of the page's
//     polling, replayed faster than real time (every 4-s check and every 30-s
//     rescan the page would make, back to back);
//   - save decode MB/s on the real saves, with the readers script the
//     companion serves.
// Each companion runs over bench-companion's HOME, in a network namespace of its own.
//
// Usage: node bench/perf-figures.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper; Chromium from CK_CHROMIUM, else
//   /usr/bin/chromium). The script re-runs itself under tests/isolated.sh.
//   --quick replays 1 minute of polling instead of 10.
//   --page measures the page's start only.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { binary, request, root } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { falseEmpty, framesOf, recordFrames } from '../tests/e2e/first-frames.mjs';
import { geometryFigures } from './live-geometry.mjs';
import { realSaves, webFront, withCompanion } from './bench-companion.mjs';
import { isolate } from './isolated.mjs';

const args = process.argv.slice(2);
const quick = args.includes('--quick');
const pageOnly = args.includes('--page');
isolate(import.meta.url, args);
const POLL_MS = 4000;
const RESCAN_MS = 30000;
const POLL_MINUTES = quick ? 1 : 10;

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const ms = (x) => `${x.toFixed(x < 10 ? 2 : 0)} ms`;
const kb = (b) => (b >= 10000 ? `${(b / 1000).toFixed(1)} kB` : `${b} B`);
const rss = (pid) => Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;

// Requests over one kept-alive connection, as the page's fetches go.
function keptAlive() {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const send = (p, { method = 'GET', body, headers = {} } = {}) => new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const req = http.request({ host: '127.0.0.1', port: 47819, path: p, method, agent,
      headers: { Host: '127.0.0.1:47819', 'X-CK': '1', ...(body ? { 'Content-Type': 'application/json' } : {}), ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString();
        resolve({ status: res.statusCode, size: Buffer.byteLength(text), text, ms: Number(process.hrtime.bigint() - t0) / 1e6 });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
  return { send, close: () => agent.destroy() };
}

async function timed(conn, p, n, opts) {
  await conn.send(p, opts);  // the connection is open and warm
  const times = [];
  for (let i = 0; i < n; i++) times.push((await conn.send(p, opts)).ms);
  return median(times);
}

// Time to the first byte of the page, on a new connection, as a browser asks for it.
function pageFirstByte() {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const req = http.get({ host: '127.0.0.1', port: 47819, path: '/', agent: false,
      headers: { Host: '127.0.0.1:47819', 'Accept-Encoding': 'gzip, deflate, br, zstd' } }, (res) => {
      res.once('data', () => resolve(Number(process.hrtime.bigint() - t0) / 1e6));
      res.resume();
    });
    req.on('error', reject);
  });
}

// The page in Chromium until its sync is live; then the requests of `checks`
// idle checks (the 30-s rescan's listings left out). A check is one
// /api/stat; a build without it reads every save, and its checks are told
// apart by the pause between them. `atRest`: the requests of a check with
// the listings of the tree's rescans spread over the checks between them
// (bursts of /api/ls; a build that lists nothing sends none).
async function idleChecks(browser, checks = 3) {
  const page = await newPage(browser);
  const started = new Map();
  const seen = [];
  const listings = [];
  let from = Infinity;
  page.on('request', (req) => started.set(req, Date.now()));
  const statsAsked = () => [...started].filter(([req, at]) => at >= from && new URL(req.url()).pathname === '/api/stat').length;
  page.on('requestfinished', async (req) => {
    const u = new URL(req.url());
    if (u.pathname === '/api/ls' && started.get(req) >= from) listings.push(started.get(req));
    if (!u.pathname.startsWith('/api/') || u.pathname === '/api/ls') return;
    const sizes = await req.sizes().catch(() => null);
    seen.push({ from: started.get(req), to: Date.now(), path: u.pathname,
      down: sizes ? sizes.responseBodySize : 0, up: sizes ? sizes.requestBodySize : 0 });
  });
  // The first check reads and stores every save, which takes minutes with
  // 300 characters on a busy machine.
  page.setDefaultTimeout(900000);
  await page.goto(APP_URL);
  await page.waitForFunction(() => /^Live/.test(document.querySelector('#syncStatus').textContent)).catch(async (e) => {
    throw new Error(`sync not live: ${await page.textContent('#syncStatus')} (${e.message})`);
  });
  from = Date.now();
  const idle = () => seen.filter((s) => s.from >= from);
  const stats = () => idle().filter((s) => s.path === '/api/stat');
  // With many characters the page may stay busy a while after the first check.
  for (let t = 0; t < 60000 && !statsAsked(); t += 500) await page.waitForTimeout(500);
  if (statsAsked()) {
    while (stats().length < checks) await page.waitForTimeout(500);
  } else {
    await page.waitForTimeout(POLL_MS * checks);
  }
  await page.close();
  const window = idle().sort((a, b) => a.from - b.from);
  let count = stats().length;
  if (!count) window.forEach((s, i) => { if (i === 0 || s.from - window[i - 1].to > 1500) count++; });
  count = Math.max(1, count);
  const sum = (k) => window.reduce((a, s) => a + s[k], 0) / count;
  const took = stats().length ? median(stats().map((s) => s.to - s.from)) : NaN;
  listings.sort((a, b) => a - b);
  const rescans = listings.filter((at, i) => i === 0 || at - listings[i - 1] > 2000).length;
  const atRest = window.length / count + (rescans ? (listings.length / rescans) * (POLL_MS / RESCAN_MS) : 0);
  return { requests: window.length / count, down: sum('down'), up: sum('up'), took, atRest, rescans };
}

// One idle check's figures, against reading every save whole.
function checkRow(what, idle, paths) {
  const naive = paths.length * realSaves.reduce((a, b) => a + b.length, 0) / realSaves.length;
  const moved = idle.down + idle.up;
  row(what, `${kb(Math.round(idle.down))} down + ${kb(Math.round(idle.up))} up in ${idle.requests.toFixed(1)} requests, ` +
    `${(naive / Math.max(1, moved)).toFixed(0)}x less than every save whole (${kb(Math.round(naive))})` +
    (Number.isNaN(idle.took) ? '' : `; /api/stat takes ${ms(idle.took)}`), '>= 50x less than every save whole');
}

// Ten minutes of the page's polling, replayed back to back: a check every 4
// s (one /api/stat of every save with the folder tree's stamp; a build
// without the tree: that /api/stat and the folder rescan every 30 s; a build
// without /api/stat: a read of every save and the rescan).
async function replayPolling(paths, minutes) {
  const conn = keptAlive();
  const probe = await conn.send('/api/stat', { method: 'POST', body: '{"root":"saves","p":[],"tree":""}' });
  const hasStat = probe.status === 200;
  let tree = hasStat && !probe.text.startsWith('[') ? JSON.parse(probe.text).tree : null;
  const checks = (minutes * 60000) / POLL_MS;
  const t0 = Date.now();
  for (let i = 0; i < checks; i++) {
    if (tree !== null) {
      tree = JSON.parse((await conn.send('/api/stat', { method: 'POST', body: JSON.stringify({ root: 'saves', p: paths, tree }) })).text).tree;
      continue;
    }
    if ((i * POLL_MS) % RESCAN_MS < POLL_MS) {
      for (const dir of ['', 'main', ...paths.map((p) => p.slice(0, p.lastIndexOf('/')))]) {
        await conn.send(`/api/ls?root=saves&p=${encodeURIComponent(dir)}`);
      }
    }
    if (hasStat) await conn.send('/api/stat', { method: 'POST', body: JSON.stringify({ root: 'saves', p: paths }) });
    else for (const p of paths) await conn.send(`/api/read?root=saves&p=${encodeURIComponent(p)}`);
  }
  conn.close();
  return { seconds: (Date.now() - t0) / 1000 };
}

// One load of `url` in `context` until the page has settled (`settled` holds
// in the page, then 1 s more): its first paint, when `name` (if given) first
// showed on the character card, the empty tracker it showed before (if any),
// and the requests that left 127.0.0.1.
async function startOnce(context, url, settled, name) {
  const page = await context.newPage();
  const outside = [];
  page.on('request', (r) => { if (new URL(r.url()).hostname !== '127.0.0.1') outside.push(r.url()); });
  await recordFrames(page);
  await page.goto(url);
  await page.waitForFunction(settled);
  await page.waitForTimeout(1000);
  const paint = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN);
  const frames = await framesOf(page);
  await page.close();
  const last = frames.at(-1);
  const shown = name ? frames.find((f) => f.name === name)?.t ?? NaN : NaN;
  const empty = frames.map((f) => falseEmpty(f, last)).find(Boolean) || '';
  return { paint, shown, empty, outside };
}

const synced = () => document.body.classList.contains('synced') && !!document.querySelector('#charCard h2');

// The page's start, `runs` loads in each mode; in companion mode after a
// first load has synced the character and stored it.
async function pageStart(runs) {
  const browser = await launch();
  try {
    return await withCompanion(1, async () => {
      const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
      const first = await context.newPage();
      await first.goto(APP_URL);
      await first.waitForFunction(synced, null, { timeout: 60000 });
      const name = await first.textContent('#charCard h2');
      await first.waitForTimeout(1000);  // the state reaches the companion
      await first.close();
      if ((await request('/api/state')).status !== 200) throw new Error('the state never reached the companion');
      const app = [];
      for (let i = 0; i < runs; i++) app.push(await startOnce(context, APP_URL, synced, name));
      await context.close();

      const front = await webFront();
      const web = [];
      try {
        for (let i = 0; i < runs; i++) {
          const fresh = await browser.newContext({ viewport: { width: 1440, height: 900 } });
          web.push(await startOnce(fresh, front.url, () => !!document.querySelector('#charCard h2')));
          await fresh.close();
        }
      } finally {
        await front.close();
      }
      return { app, web };
    });
  } finally {
    await browser.close();
  }
}

function pageRows({ app, web }) {
  const runs = `median of ${app.length}`;
  row('page: first paint, companion mode, 1440x900', `${ms(median(app.map((r) => r.paint)))} (${runs}; ${app.map((r) => r.paint.toFixed(0)).join(', ')})`, '<= 300 ms');
  const empties = app.filter((r) => r.empty);
  row('page: the synced character on screen', `${ms(median(app.map((r) => r.shown)))} (${runs}); ` +
    (empties.length ? `an empty tracker first in ${empties.length} of ${app.length} loads: ${empties[0].empty}` : 'no false empty state'),
  '<= 500 ms, no false empty state');
  const hosts = (rs) => [...new Set(rs.flatMap((r) => r.outside).map((u) => new URL(u).host))];
  const count = (rs) => rs.reduce((a, r) => a + r.outside.length, 0) / rs.length;
  const told = (rs) => (hosts(rs).length ? `${count(rs).toFixed(0)} per load (${hosts(rs).join(', ')})` : 'none');
  row('page: requests to the internet on load', `companion mode ${told(app)}; web mode ${told(web)}`, 'none');
}

const rows = [];
const row = (what, measured, goal) => {
  rows.push([what, measured, goal]);
  console.log(`  ${what}: ${measured}`);
};

console.log(`binary: ${binary}`);
pageRows(await pageStart(quick ? 3 : 5));
for (const r of geometryFigures()) {
  const size = `${r.areas} areas × ${r.vertices} vertices × ${r.transitions} transitions`;
  row(`${r.what}, ${size}`, `${ms(r.ms)} (processor ${ms(r.cpu)}), then ${ms(r.warm)}`, r.goal === null ? 'growth only' : `< ${r.goal} ms`);
}
const browser = pageOnly ? null : await launch();
if (!pageOnly) try {
  await withCompanion(1, async (c, h) => {
    const conn = keptAlive();
    row('/api/read of one save, 1 character', ms(await timed(conn, `/api/read?root=saves&p=${encodeURIComponent(h.paths[0])}`, 30)), 'the same as with 300');
    conn.close();
  });

  await withCompanion(30, async (c, h) => {
    const start = rss(c.proc.pid);
    const ttfb = [];
    for (let i = 0; i < 5; i++) ttfb.push(await pageFirstByte());
    row('page: time to first byte', ms(median(ttfb)), 'page compressed once, served from memory');
    const conn = keptAlive();
    row('kept-alive GET /api/ping', ms(await timed(conn, '/api/ping', 50)), '< 1 ms');
    conn.close();

    const idle = await idleChecks(browser);
    checkRow('idle check, 30 characters', idle, h.paths);

    row('companion RSS after start', `${start.toFixed(1)} MB`, '< 15 MB');
    const replay = await replayPolling(h.paths, POLL_MINUTES);
    row(`companion RSS after ${POLL_MINUTES} min of polling`, `${rss(c.proc.pid).toFixed(1)} MB (replayed in ${replay.seconds.toFixed(0)} s)`, '< 15 MB, flat');
  });

  await withCompanion(300, async (c, h) => {
    // Past a rescan period, so that a build that walks the tree lists it once within.
    const idle = await idleChecks(browser, Math.ceil(RESCAN_MS / POLL_MS) + 1);
    checkRow('idle check, 300 characters', idle, h.paths);
    row('check at rest, 300 characters: requests, listings included', `${idle.atRest.toFixed(1)} per check` +
      (idle.rescans ? ` (${idle.rescans} tree rescans seen)` : ' (no listing)'), '1');
    const conn = keptAlive();
    row('/api/read of one save, 300 characters', ms(await timed(conn, `/api/read?root=saves&p=${encodeURIComponent(h.paths[0])}`, 30)), 'the same as with 1');
    conn.close();
  });
} finally {
  await browser.close();
}

// The readers script as the companion serves it, decoded in a process of its own.
if (!pageOnly) await withCompanion(1, async (c) => {
  const html = (await request('/')).body;
  const script = path.join(c.home, 'readers.js');
  fs.writeFileSync(script, [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]).find((s) => s.includes('GDSave')));
  const out = execFileSync(process.execPath, [path.join(root, 'bench/save-decode.mjs'), quick ? '3' : '6', script], { encoding: 'utf8' });
  row('save decode, real saves', `${out.match(/([\d.]+) MB\/s/)[1]} MB/s`, '>= 150 MB/s');
});

console.log('');
const w = [0, 1].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const [a, b, c] of rows) console.log(`${a.padEnd(w[0])}  ${b.padEnd(w[1])}  goal: ${c}`);
