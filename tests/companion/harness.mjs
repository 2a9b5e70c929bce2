// Starts the real companion binary with a fake HOME and talks HTTP to it.
// Tests that start a companion run one file at a time or each in its own
// network namespace (tests/isolated.sh), since the port is fixed.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binary = process.env.CK_BIN || path.join(root, 'build/cairnkeeper');
export const PORT = 47819;
export const HOST = `127.0.0.1:${PORT}`;

export function tempHome(prefix = 'ck-home-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export const dataDir = (home) => path.join(home, '.local/share/Cairnkeeper');

// Writes a file, creating its folders; `mtime` (ms since 1970) sets its
// modification time. Returns the file's path.
export function put(file, content = '', mtime) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, content);
  if (mtime !== undefined) fs.utimesSync(file, mtime / 1000, mtime / 1000);
  return file;
}

// One HTTP request; headers default to the page's own (Host and X-CK for /api/).
export function request(p, { method = 'GET', headers = {}, body, raw = false } = {}) {
  const h = { Host: HOST, ...(p.startsWith('/api/') ? { 'X-CK': '1' } : {}), ...headers };
  for (const k of Object.keys(h)) if (h[k] === undefined) delete h[k];
  if (body !== undefined && h['Content-Length'] === undefined) h['Content-Length'] = Buffer.byteLength(body);
  if (body === undefined && method === 'POST') h['Content-Length'] = 0;
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: PORT, path: p, method, headers: h, setHost: false, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, body: raw ? buf : buf.toString('utf8'), buf });
      });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

export async function waitFor(fn, { timeout = 10000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch {}
    if (Date.now() > end) throw new Error('timed out waiting');
    await new Promise((r) => setTimeout(r, every));
  }
}

// Starts the companion and waits until it answers. `env` is added to a clean
// environment whose HOME is `home`.
export async function startCompanion({ home = tempHome(), args = ['--no-window'], env = {}, wait = true } = {}) {
  const proc = spawn(binary, args, {
    env: { PATH: process.env.PATH, HOME: home, CK_NO_UPDATE: '1', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise((resolve) => proc.on('exit', (code) => resolve(code)));
  // A sanitizer build reports its findings on stderr: stopping such a
  // companion fails the test with the report.
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const sanitizerReport = async (code) => {
    // A browser it started may hold stderr open: wait for the end only briefly.
    await new Promise((r) => { proc.stderr.on('close', r); setTimeout(r, 2000).unref(); if (proc.stderr.closed) r(); });
    if (/ERROR: \w+Sanitizer|runtime error:/.test(stderr)) throw new Error(`sanitizer report:\n${stderr}`);
    return code;
  };
  const c = {
    proc,
    home,
    exited,
    dataDir: dataDir(home),
    log: () => fs.readFileSync(path.join(dataDir(home), 'cairnkeeper.log'), 'utf8'),
    async stop() {
      if (proc.exitCode !== null) return sanitizerReport(proc.exitCode);
      await request('/api/quit', { method: 'POST' }).catch(() => {});
      const t = setTimeout(() => proc.kill('SIGKILL'), 5000);
      const code = await exited;
      clearTimeout(t);
      return sanitizerReport(code);
    },
  };
  if (wait) await waitFor(async () => (await request('/api/ping')).status === 200);
  return c;
}

// One exchange over a raw socket, for requests no HTTP client would send:
// writes each chunk (a string, a Buffer, or a number of milliseconds to
// pause), optionally half-closes, and collects what the server sends until it
// closes the connection, `until` says the reply is complete, or `wait` ms pass.
// `closed` tells whether the server ended the connection.
export function rawExchange(chunks, { halfClose = false, wait = 5000, until } = {}) {
  return new Promise((resolve) => {
    const s = net.connect(PORT, '127.0.0.1');
    const got = [];
    let closed = false;
    let settled = false;
    const text = () => Buffer.concat(got).toString('latin1');
    const done = () => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      s.destroy();
      const t = text();
      const m = t.match(/^HTTP\/1\.1 (\d{3}) /);
      resolve({ text: t, status: m ? Number(m[1]) : 0, body: t.slice(t.indexOf('\r\n\r\n') + 4), closed });
    };
    const timer = setTimeout(done, wait);
    s.on('data', (d) => {
      got.push(d);
      if (until && until(text())) done();
    });
    s.on('end', () => { closed = true; done(); });
    s.on('error', () => { closed = true; done(); });
    s.on('connect', async () => {
      for (const c of chunks) {
        if (settled) return;
        if (typeof c === 'number') await new Promise((r) => setTimeout(r, c));
        else if (!s.write(c)) await new Promise((r) => { s.once('drain', r); s.once('close', r); });
      }
      if (halfClose && !settled) s.end();
    });
  });
}

// `n` clients trickling a request head a byte at a time, starting again when cut off.
export function slowHeads(n, every) {
  let stopped = false;
  let open = 0;
  const one = async () => {
    while (!stopped) {
      await new Promise((resolve) => {
        const s = net.connect(PORT, '127.0.0.1');
        let up = false;
        s.on('connect', () => { up = true; open++; });
        s.on('error', resolve);
        s.on('close', () => { if (up) open--; resolve(); });
        const t = setInterval(() => (stopped ? s.destroy() : s.write('G')), every);
        s.on('close', () => clearInterval(t));
      });
    }
  };
  const all = Array.from({ length: n }, one);
  // open(): how many of them are connected now.
  return { open: () => open, stop: () => { stopped = true; return Promise.all(all); } };
}

// The companion's resident memory in bytes.
// The sanitizer build's allocator holds freed memory in quarantine, so the
// plain build's memory bounds say nothing about it.
export const SANITIZED = process.env.CK_SANITIZED === '1';
export const rss = (proc) => Number(fs.readFileSync(`/proc/${proc.pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m)[1]) * 1024;
