// Start-up and stop as seen from outside: single instance, waiting for the
// port, quitting, and the data folder.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { binary, dataDir, PORT, request, startCompanion, tempHome, waitFor } from './harness.mjs';

function run(args, env) {
  return spawnSync(binary, args, { env: { PATH: process.env.PATH, ...env }, encoding: 'utf8', timeout: 30000 });
}

test('a second copy on a busy port logs and exits 0; quit stops the first', async () => {
  const c = await startCompanion();
  const second = run(['--no-window'], { HOME: c.home, CK_NO_UPDATE: '1' });
  assert.equal(second.status, 0);
  assert.match(c.log(), /port busy, Cairnkeeper is already running: listen tcp 127\.0\.0\.1:47819: bind: /);

  const bye = await request('/api/quit', { method: 'POST' });
  assert.equal(bye.status, 200);
  assert.equal(bye.body, 'bye');
  assert.equal(await c.exited, 0);
  assert.match(c.log(), /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d shutting down: asked to quit$/m);
  assert.match(c.log(), /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d Cairnkeeper 1\.4\.3 starting, data in .*Cairnkeeper$/m);
});

test('--reuse-window waits for a port that frees later', async () => {
  const blocker = net.createServer().listen(PORT, '127.0.0.1');
  await new Promise((r) => blocker.once('listening', r));
  const home = tempHome();
  const proc = spawn(binary, ['--reuse-window', '--no-install'], { env: { PATH: process.env.PATH, HOME: home, CK_NO_UPDATE: '1' }, stdio: 'ignore' });
  // Started, and found the port taken: it sleeps between its tries of the port.
  const log = path.join(dataDir(home), 'cairnkeeper.log');
  await waitFor(() => / starting, data in /.test(fs.readFileSync(log, 'utf8')));
  await waitFor(() => fs.readFileSync(`/proc/${proc.pid}/wchan`, 'utf8').includes('nanosleep'));
  assert.equal(proc.exitCode, null, 'still waiting for the port');
  await new Promise((r) => blocker.close(r));
  await waitFor(async () => (await request('/api/ping')).status === 200, { timeout: 15000 });
  assert.match(fs.readFileSync(log, 'utf8'), /serving on http:\/\/127\.0\.0\.1:47819\//);
  await request('/api/quit', { method: 'POST' });
  await new Promise((r) => proc.on('exit', r));
});

test('data folder follows XDG_DATA_HOME, and without any home the start fails with a message', async () => {
  const home = tempHome();
  const xdg = path.join(home, 'xdg');
  const c = await startCompanion({ home, env: { XDG_DATA_HOME: xdg } });
  const info = JSON.parse((await request('/api/info')).body);
  assert.equal(info.dataDir, path.join(xdg, 'Cairnkeeper'));
  await c.stop();

  const r = run(['--no-window'], {});
  assert.equal(r.status, 1);
  assert.match(r.stderr, /Couldn't find a place to keep Cairnkeeper's data: /);
});
