// Only the player's own programs get in, and only Cairnkeeper is taken for
// Cairnkeeper: a program of another account (uid 65534 here) is refused
// before a byte of its request is read, and a program squatting the port is
// never given a window, while an older Cairnkeeper there is asked to quit.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';
import { binary, dataDir, HOST, PORT, put, request, startCompanion, tempHome, waitFor } from './harness.mjs';

const NOBODY = ['--reuid=65534', '--regid=65534', '--clear-groups'];

// Runs a node script as uid 65534; resolves with what it printed.
function asNobody(script) {
  return new Promise((resolve, reject) => {
    const p = spawn('setpriv', [...NOBODY, process.execPath, '-e', script], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    p.on('error', reject);
    p.on('exit', () => resolve(out));
  });
}

// What the other account tries, each answered by a status or by the error
// that ended its connection.
const ATTEMPTS = [
  ['GET', '/api/state'],
  ['GET', '/api/grave-save?id=abc'],
  ['DELETE', '/api/grave-save?id=abc'],
  ['POST', '/api/state', '{"chars":[],"savedAt":9999999999999}'],
  ['GET', '/api/read?root=saves&p=main/_Hero/player.gdc'],
  ['POST', '/api/quit', ''],
];
const attackScript = `
const http = require('node:http');
const one = ([method, p, body]) => new Promise((resolve) => {
  const headers = { Host: '${HOST}', 'X-CK': '1' };
  if (body !== undefined) headers['Content-Length'] = Buffer.byteLength(body);
  const req = http.request({ host: '127.0.0.1', port: ${PORT}, path: p, method, headers, agent: false }, (res) => {
    res.resume();
    res.on('end', () => resolve(String(res.statusCode)));
  });
  req.on('error', (e) => resolve(e.code || 'error'));
  if (body !== undefined) req.write(body);
  req.end();
});
(async () => {
  const out = [];
  for (let round = 0; round < 5; round++) for (const a of ${JSON.stringify(ATTEMPTS)}) out.push(await one(a));
  console.log(JSON.stringify(out));
})();`;

test('another account\'s program gets no answer and changes nothing; the refusals are logged once', async () => {
  const home = tempHome();
  const state = '{"chars":[{"id":"abc","name":"Hand","status":"fallen"}],"savedAt":1}';
  put(path.join(dataDir(home), 'tracker.json'), state);
  put(path.join(dataDir(home), 'graves/abc.gdc'), 'kept');
  const c = await startCompanion({ home });
  const outcomes = JSON.parse(await asNobody(attackScript));
  assert.equal(outcomes.length, ATTEMPTS.length * 5);
  for (const o of outcomes) assert.match(o, /^(ECONNRESET|EPIPE|ECONNREFUSED|ECONNABORTED|error)$/, `an answer: ${o}`);

  // The player's own requests are served as before, and nothing changed.
  assert.equal((await request('/api/state')).body, state);
  assert.equal((await request('/api/grave-save?id=abc')).body, 'kept');
  assert.equal(c.proc.exitCode, null);
  const lines = c.log().match(/refused .*another account.*/g) || [];
  assert.deepEqual(lines, ['refused a connection from another account\'s program (uid 65534)']);
  await c.stop();
});

// A server standing in on the port: `answer` gives each request's status and body.
function squatter(answer) {
  const s = http.createServer((req, res) => {
    const [status, body] = answer(req, s);
    res.writeHead(status, { 'Content-Type': 'text/plain' }).end(body);
  });
  return new Promise((resolve) => s.listen(PORT, '127.0.0.1', () => resolve(s)));
}

// A folder with a fake chromium that notes its arguments.
function fakeBrowser() {
  const bin = fs.mkdtempSync(path.join(tempHome(), 'bin-'));
  fs.writeFileSync(path.join(bin, 'chromium'), `#!/bin/sh\necho "$@" > "${bin}/chromium.args"\n`, { mode: 0o755 });
  return bin;
}

function run(args, { home = tempHome(), env = {} } = {}) {
  const p = spawn(binary, args, { env: { HOME: home, CK_NO_UPDATE: '1', CK_SITE: 'http://127.0.0.1:9/', ...env }, stdio: 'ignore' });
  return new Promise((resolve) => p.on('exit', (code) => resolve({ code, log: fs.readFileSync(path.join(dataDir(home), 'cairnkeeper.log'), 'utf8') })));
}

const FOREIGN = 'Another program is using port 47819, so Cairnkeeper can\'t start: close it, or restart the computer';

test('a program squatting the port, of this account or another, gets no window and the start ends with 1', async (t) => {
  await t.test('of this account', async () => {
    const s = await squatter((req) => (req.url.startsWith('/api/info') ? [200, '{"app":false}'] : [200, 'ok']));
    const bin = fakeBrowser();
    const { code, log } = await run(['--no-install'], { env: { PATH: bin } });
    s.close();
    assert.equal(code, 1);
    assert.ok(log.includes(FOREIGN), log);
    assert.ok(!fs.existsSync(path.join(bin, 'chromium.args')), 'a window was opened on the squatter');
  });
  await t.test('of another account', async () => {
    const server = spawn('setpriv', [...NOBODY, process.execPath, '-e',
      `require('node:http').createServer((q, r) => r.end('ok')).listen(${PORT}, '127.0.0.1', () => console.log('up'))`],
    { stdio: ['ignore', 'pipe', 'inherit'] });
    await new Promise((r) => server.stdout.once('data', r));
    const bin = fakeBrowser();
    const { code, log } = await run(['--no-install'], { env: { PATH: bin } });
    server.kill();
    await new Promise((r) => server.on('exit', r));
    assert.equal(code, 1);
    assert.ok(log.includes(FOREIGN), log);
    assert.ok(!fs.existsSync(path.join(bin, 'chromium.args')), 'a window was opened on the squatter');
  });
});

test('an older Cairnkeeper on the port is asked to quit and the port taken', async () => {
  const s = await squatter((req, server) => {
    if (req.url === '/api/info') return [200, '{"app":true,"version":"1.4.2"}'];
    if (req.url === '/api/quit' && req.method === 'POST') {
      setImmediate(() => server.close());
      server.closeAllConnections?.();
      return [200, 'bye'];
    }
    return [404, '404 page not found'];
  });
  const c = await startCompanion();
  assert.equal((await request('/api/ping')).body, 'ok');
  assert.match(c.log(), /port held by an older Cairnkeeper, asking it to quit/);
  await c.stop();
  await new Promise((r) => (s.listening ? s.close(r) : r()));
});

test('a copy that proves itself gets the window; its secret is the player\'s alone', async () => {
  const c = await startCompanion();
  const key = path.join(c.dataDir, 'instance.key');
  assert.equal(fs.statSync(key).mode & 0o777, 0o600);
  const bin = fakeBrowser();
  const { code, log } = await run(['--no-install'], { home: c.home, env: { PATH: bin } });
  assert.equal(code, 0);
  assert.match(log, /port busy, Cairnkeeper is already running/);
  assert.match(await waitFor(() => fs.existsSync(path.join(bin, 'chromium.args')) && fs.readFileSync(path.join(bin, 'chromium.args'), 'utf8')),
    /--app=http:\/\/127\.0\.0\.1:47819\//);
  assert.equal((await request('/api/proof?challenge=xyz')).status, 400);
  await c.stop();
});
