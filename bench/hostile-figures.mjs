// The companion against the clients that once took it over or wore it down,
// each figure beside the one measured before the holes were closed and its goal:
//   - a program of another account (uid 65534): its requests answered;
//   - a program squatting the port: the start's exit status, a window opened on it;
//   - 400 slow request heads: the waits of pings on fresh and kept-alive connections;
//   - a web site sending a valid release slowly: the first answer after start,
//     and the reload button's refresh;
//   - 40 clients that don't read a 64 MiB state or a 4 MiB grave save: peak
//     memory; grave saves put as fast as they go for 1.7 s: disk used;
//   - a save folder "/" stored by an older version: the page's listings and
//     reads in 20 s;
//   - a folder swapped for a link out: listings and stamps that told of the outside.
//
// Usage: node bench/hostile-figures.mjs [path/to/cairnkeeper]
//   (default: CK_BIN, else build/cairnkeeper). The script re-runs itself under
//   tests/isolated.sh; uid 65534 is taken with setpriv.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { binary, dataDir, HOST, PORT, put, request, rss, slowHeads, startCompanion, tempHome, waitFor } from '../tests/companion/harness.mjs';
import { APP_URL, launch, newPage } from '../tests/e2e/browser.mjs';
import { localSaves, saveEnv } from '../tests/e2e/saves.mjs';
import { isolate } from './isolated.mjs';

isolate(import.meta.url, process.argv.slice(2));

const MiB = 2 ** 20;
const rows = [];
const row = (what, measured, before, goal) => {
  rows.push([what, measured, before, goal]);
  console.log(`  ${what}: ${measured}`);
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The highest resident memory of `proc` while `work` runs.
async function peakWhile(proc, work) {
  let peak = rss(proc);
  const t = setInterval(() => { peak = Math.max(peak, rss(proc)); }, 20);
  try {
    await work();
  } finally {
    clearInterval(t);
  }
  return Math.max(peak, rss(proc));
}

async function otherAccount() {
  const c = await startCompanion();
  const script = `
    const http = require('node:http');
    const one = (method, p) => new Promise((resolve) => {
      const req = http.request({ host: '127.0.0.1', port: ${PORT}, path: p, method, agent: false,
        headers: { Host: '${HOST}', 'X-CK': '1', 'Content-Length': 0 } }, (res) => { res.resume(); resolve(1); });
      req.on('error', () => resolve(0));
      req.end();
    });
    (async () => {
      let answered = 0;
      for (let i = 0; i < 10; i++) for (const [m, p] of [['GET', '/api/state'], ['GET', '/api/info'], ['DELETE', '/api/grave-save?id=a']])
        answered += await one(m, p);
      console.log(answered);
    })();`;
  const r = spawnSync('setpriv', ['--reuid=65534', '--regid=65534', '--clear-groups', process.execPath, '-e', script], { encoding: 'utf8' });
  row('another account: requests answered', `${r.stdout.trim()} of 30`, 'all (the tracker, a save, a grave save deleted, quit)', '0');
  await c.stop();
}

async function squatter() {
  const s = http.createServer((q, res) => res.end('ok'));
  await new Promise((r) => s.listen(PORT, '127.0.0.1', r));
  const bin = fs.mkdtempSync(path.join(tempHome(), 'bin-'));
  fs.writeFileSync(path.join(bin, 'chromium'), `#!/bin/sh\necho "$@" > "${bin}/args"\n`, { mode: 0o755 });
  const p = spawn(binary, ['--no-install'], { env: { HOME: tempHome(), PATH: bin, CK_SITE: 'http://127.0.0.1:9/' }, stdio: 'ignore' });
  const code = await new Promise((r) => p.on('exit', r));
  s.close();
  row('a program squatting the port', `exit ${code}, ${fs.existsSync(path.join(bin, 'args')) ? 'a window opened on it' : 'no window'}`,
    'exit 0, a window on the squatter (its page got the local storage)', 'exit 1, no window');
}

async function pings(ms) {
  const fresh = [];
  const kept = [];
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const keptPing = () => new Promise((resolve) => {
    const t = Date.now();
    http.get({ host: '127.0.0.1', port: PORT, path: '/api/ping', agent, headers: { Host: HOST, 'X-CK': '1' } }, (res) => {
      res.resume();
      res.on('end', () => resolve(Date.now() - t));
    }).on('error', () => resolve(Infinity));
  });
  for (const end = Date.now() + ms; Date.now() < end; await pause(250)) {
    const t = Date.now();
    fresh.push(await request('/api/ping').then(() => Date.now() - t, () => Infinity));
    kept.push(await keptPing());
  }
  agent.destroy();
  return { fresh, kept };
}

async function slowCrowd() {
  const c = await startCompanion();
  const crowd = slowHeads(400, 500);
  let waits;
  const peak = await peakWhile(c.proc, async () => { waits = await pings(15000); });
  await crowd.stop();
  const say = (xs) => `median ${median(xs)} ms, max ${Math.max(...xs)} ms`;
  row('400 slow heads: pings on fresh connections', say(waits.fresh), '"isn\'t running" for the whole attack', '< 1000 ms');
  row('400 slow heads: pings on a kept-alive connection', say(waits.kept), 'the same', '< 1000 ms');
  row('400 slow heads: peak memory', `${(peak / MiB).toFixed(1)} MiB`, '-', 'bounded');
  await c.stop();
}

async function slowSite() {
  // A valid-looking release whose every file trickles for 10 s: the first
  // answer and the reload button's refresh are measured, not its outcome.
  const trickle = (req, res) => {
    res.writeHead(200, { 'Content-Length': 100 });
    let i = 0;
    const t = setInterval(() => { res.write('x'.repeat(10)); if (++i === 10) { clearInterval(t); res.end(); } }, 1000);
    res.on('close', () => clearInterval(t));
  };
  const site = http.createServer(trickle);
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  const home = tempHome();
  const t = Date.now();
  const p = spawn(binary, ['--no-window'], {
    env: { HOME: home, PATH: process.env.PATH, CK_SITE: `http://127.0.0.1:${site.address().port}/`, CK_NO_UPDATE: '' },
    stdio: 'ignore',
  });
  await waitFor(async () => (await request('/')).status === 200, { timeout: 60000, every: 20 });
  row('a slow web site: the first answer after start', `${((Date.now() - t) / 1000).toFixed(2)} s`, '39.8 s', 'at once');
  const u = Date.now();
  await request('/api/update', { method: 'POST' });
  row('a slow web site: the reload button\'s refresh', `${((Date.now() - u) / 1000).toFixed(1)} s`, '8 s per file', '≤ 8 s in all');
  await request('/api/quit', { method: 'POST' });
  await new Promise((r) => p.on('exit', r));
  site.close();
}

async function unreadReplies() {
  const home = tempHome();
  put(path.join(dataDir(home), 'tracker.json'), JSON.stringify({ chars: [{ id: 'g1', status: 'fallen' }], pad: 'x'.repeat(64 * MiB) }));
  put(path.join(dataDir(home), 'graves/g1.gdc'), Buffer.alloc(4 * MiB, 7));
  const c = await startCompanion({ home });
  const before = rss(c.proc);
  const socks = [];
  const peak = await peakWhile(c.proc, async () => {
    await Promise.all(Array.from({ length: 40 }, (_, i) => new Promise((resolve) => {
      const s = net.connect(PORT, '127.0.0.1', () => s.write(`GET ${i % 2 ? '/api/grave-save?id=g1' : '/api/state'} HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\n\r\n`));
      socks.push(s);
      s.once('data', () => { s.pause(); resolve(); });
    })));
    await pause(1000);
  });
  socks.forEach((s) => s.destroy());
  row('40 clients not reading the state (64 MiB) or a grave save (4 MiB): peak memory',
    `${(peak / MiB).toFixed(1)} MiB (${(before / MiB).toFixed(1)} MiB before)`, '4,825 MB', 'no copy per client');

  // Grave saves put as fast as they go for 1.7 s: for graves the state doesn't
  // hold, then for ones it does.
  const graves = path.join(dataDir(home), 'graves');
  const used = () => fs.readdirSync(graves).reduce((n, f) => n + fs.statSync(path.join(graves, f)).size, 0);
  const body = Buffer.alloc(4 * MiB - 1, 1);
  for (const listed of [false, true]) {
    if (listed) {
      const chars = Array.from({ length: 200 }, (_, i) => ({ id: `l${i}`, status: 'fallen' }));
      await request('/api/state', { method: 'POST', body: JSON.stringify({ chars }) });
    }
    const start = used();
    let refused = 0;
    for (let i = 0, end = Date.now() + 1700; Date.now() < end; i++) {
      const r = await request(`/api/grave-save?id=${listed ? 'l' : 'n'}${i % 200}`, { method: 'PUT', body });
      if (r.status !== 200) refused++;
    }
    row(`grave saves put for 1.7 s, graves ${listed ? 'the state holds' : 'it doesn\'t hold'}: disk`,
      `${((used() - start) / MiB).toFixed(0)} MiB, ${refused} refused`, '406 MiB', listed ? '≤ 256 MiB in all' : '0');
  }
  await c.stop();
}

async function storedRoot() {
  const home = tempHome();
  put(path.join(dataDir(home), 'config.json'), JSON.stringify({ saveRoot: 'chosen', saveDir: '/' }));
  const c = await startCompanion({ home });
  const browser = await launch();
  const page = await newPage(browser);
  const counts = { ls: 0, read: 0 };
  page.on('request', (r) => {
    const m = r.url().match(/\/api\/(ls|read)\?/);
    if (m) counts[m[1]]++;
  });
  await page.goto(APP_URL);
  await pause(20000);
  await browser.close();
  row('a stored save folder "/": the page\'s requests in 20 s', `${counts.ls} /api/ls, ${counts.read} /api/read`,
    '19,383 /api/ls and 1,094 /api/read in 40 s', 'none');
  await c.stop();
}

async function swappedLinks() {
  const home = tempHome();
  const save = localSaves(home);
  const dir = path.join(save, 'main/_Swap');
  const kept = path.join(save, 'main/_Kept');
  put(path.join(save, 'main/_Ann/player.gdc'), 'UUUUGDCX');
  put(path.join(dir, 'x.gdc'), 'inside');
  put(path.join(home, 'far/x.gdc'), 'outside!');
  put(path.join(home, 'far/far.gdc'), 'outside');
  const c = await startCompanion({ home, env: saveEnv(home) });
  let swapped = false;
  const swapper = setInterval(() => {
    if (swapped) { fs.rmSync(dir); fs.renameSync(kept, dir); } else { fs.renameSync(dir, kept); fs.symlinkSync(path.join(home, 'far'), dir); }
    swapped = !swapped;
  }, 1);
  let lsOut = 0;
  let statOut = 0;
  try {
    for (let i = 0; i < 5000; i++) {
      const [l, s] = await Promise.all([
        request('/api/ls?root=saves&p=main/_Swap'),
        request('/api/stat', { method: 'POST', body: JSON.stringify({ root: 'saves', p: ['main/_Swap/x.gdc'] }) }),
      ]);
      if (l.status === 200 && l.body.includes('far.gdc')) lsOut++;
      if (s.status === 200 && JSON.parse(s.body)[0]?.size === 8) statOut++;
    }
  } finally {
    clearInterval(swapper);
  }
  row('a folder swapped for a link out: listings telling of the outside', `${lsOut} of 5,000`, '861 of 5,000', '0');
  row('a folder swapped for a link out: stamps of the outside file', `${statOut} of 5,000`, '1,101 of 5,000', '0');
  await c.stop();
}

console.log(`binary: ${binary}`);
for (const measure of [otherAccount, squatter, slowCrowd, slowSite, unreadReplies, storedRoot, swappedLinks]) await measure();
console.log('');
const w = [0, 1, 2].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const [a, b, c, d] of rows) console.log(`${a.padEnd(w[0])}  ${b.padEnd(w[1])}  before: ${c.padEnd(w[2])}  goal: ${d}`);
