// The log is rotated only by the copy that holds the port.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { binary, startCompanion } from './harness.mjs';

test('a second launch on a busy port leaves the running copy\'s log in place', async () => {
  const c = await startCompanion();
  const log = path.join(c.dataDir, 'cairnkeeper.log');
  fs.appendFileSync(log, 'x'.repeat(600000) + '\n');  // the running copy's log outgrew the limit
  const second = spawnSync(binary, ['--no-window'], { env: { PATH: process.env.PATH, HOME: c.home, CK_NO_UPDATE: '1' }, timeout: 30000 });
  assert.equal(second.status, 0);
  assert.ok(!fs.existsSync(`${log}.1`), 'not rotated by the second launch');
  assert.match(c.log(), /port busy, Cairnkeeper is already running/);
  await c.stop();
  // The running copy's last lines went to the same file.
  assert.match(fs.readFileSync(log, 'utf8'), /x\n(.*\n)*.* shutting down: asked to quit\n$/);

  // The next copy that takes the port rotates it.
  const next = await startCompanion({ home: c.home });
  assert.ok(fs.existsSync(`${log}.1`));
  assert.ok(fs.statSync(log).size < 1000);
  await next.stop();
});
