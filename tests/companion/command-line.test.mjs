// The command line as a player meets it in a terminal: `--help` and `-h`
// print the table and change nothing; an unknown argument is named, the table
// follows, the exit status is 2, and nothing is installed or started.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { test } from 'node:test';
import { binary, request, tempHome } from './harness.mjs';

// Runs the downloaded program in a fresh home, as a first run would.
function run(args) {
  const home = tempHome();
  const r = spawnSync(binary, args, { env: { HOME: home, PATH: '/nonexistent', CK_NO_UPDATE: '1' }, encoding: 'utf8', timeout: 10000 });
  const left = fs.readdirSync(home, { recursive: true });
  fs.rmSync(home, { recursive: true, force: true });
  return { ...r, left };
}

const TABLE = /^Usage: cairnkeeper \[arguments\]\n\n(?: {2}--\S.*\n)+$/;

test('--help and -h print the table and exit, leaving the home as it was', async () => {
  for (const arg of ['--help', '-h', '--HELP', '--no-window --help']) {
    const r = run(arg.split(' '));
    assert.equal(r.status, 0, arg);
    assert.match(r.stdout, TABLE, arg);
    for (const flag of ['--no-window', '--no-install', '--reuse-window', '--updated-from=VERSION', '--uninstall', '--yes', '--delete-data', '--help, -h']) {
      assert.ok(r.stdout.includes(`  ${flag} `), `${arg}: ${flag} in the table`);
    }
    assert.equal(r.stderr, '', arg);
    assert.deepEqual(r.left, [], `${arg}: nothing written (no data folder, no program, no menu entry)`);
  }
  assert.equal((await request('/api/ping').catch(() => ({ status: 0 }))).status, 0, 'no companion serving');
});

test('an unknown argument is named with the table after it, exits 2 and changes nothing', async () => {
  for (const args of [['--hepl'], ['--no-window', 'extra'], ['-H'], ['--updated-from']]) {
    const r = run(args);
    const bad = args[args.length - 1];
    assert.equal(r.status, 2, bad);
    assert.equal(r.stdout, '', bad);
    assert.ok(r.stderr.startsWith(`unknown argument: ${bad}\n\n`), r.stderr);
    assert.match(r.stderr.slice(`unknown argument: ${bad}\n\n`.length), TABLE);
    assert.deepEqual(r.left, [], `${bad}: nothing written`);
  }
  assert.equal((await request('/api/ping').catch(() => ({ status: 0 }))).status, 0, 'no companion serving');
});
