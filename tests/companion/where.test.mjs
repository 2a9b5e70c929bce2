// /api/where of the real companion against the fake game process (Linux):
// the game's states, the debug form, and the game going away.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { request, root, startCompanion } from './harness.mjs';

const fakeGame = process.env.CK_FAKE_GAME || path.join(root, 'build/tests/ck_fake_game');

// Starts the fake game in a folder named like the game's; it answers each
// command with one line. The companion is pointed at this one process only
// (CK_GAME_PID), since other tests may run fake games at the same time.
async function startFakeGame() {
  const dir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ck-game-')), 'Grim Dawn');
  fs.mkdirSync(dir);
  const proc = spawn(fakeGame, [dir], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const lines = readline.createInterface({ input: proc.stdout })[Symbol.asyncIterator]();
  const next = async () => (await lines.next()).value;
  assert.equal(await next(), `ready ${proc.pid}`);
  return {
    pid: proc.pid,
    async set(state) {
      proc.stdin.write(`${state}\n`);
      assert.equal(await next(), `ok ${state}`);
    },
    async exit() {
      proc.stdin.end('exit\n');
      await exited;
    },
    stop() {
      if (proc.exitCode === null) proc.kill('SIGKILL');
      fs.rmSync(path.dirname(dir), { recursive: true, force: true });
    },
  };
}

async function where(query = '', method = 'GET') {
  const r = await request(`/api/where${query}`, { method });
  assert.equal(r.status, 200);
  assert.equal(r.headers['content-type'], 'application/json');
  return r.body;
}

const answer = (error, detail) =>
  `${JSON.stringify({ ok: false, pos: [0, 0, 0], error, ...(detail ? { detail } : {}) })}\n`;
const playing = '{"ok":true,"region":"levels/world001.map","pos":[1234.5,-17.25,0.1]}\n';

// A fake game and a companion pointed at it, for the enclosing describe.
function withGame() {
  const t = {};
  before(async () => {
    t.game = await startFakeGame();
    t.c = await startCompanion({ env: { CK_GAME_PID: String(t.game.pid) } });
  });
  after(async () => {
    await t.c.stop();
    t.game.stop();
  });
  return t;
}

describe('/api/where with the game running', () => {
  const t = withGame();

  test('follows the game from starting to playing', async () => {
    assert.equal(await where(), answer('Grim Dawn is still starting'));
    for (const [state, body] of [
      ['menu', answer('at the main menu')],
      ['nochar', answer('no character loaded')],
      ['loading', answer('loading')],
      ['playing', playing],
    ]) {
      await t.game.set(state);
      assert.equal(await where(), body, state);
    }
    assert.equal(await where('', 'POST'), playing);
    assert.match(t.c.log(), new RegExp(`live location: attached to Grim Dawn \\(pid ${t.game.pid}\\), layout \\{gameEngine:\\d+ `));
  });

  test('debug form', async () => {
    const d = JSON.parse(await where('?debug=1'));
    assert.deepEqual(Object.keys(d), ['layout', 'trail', 'where']);
    assert.match(d.layout, /^\{gameEngine:\d+ objMgrPtr:\d+ playerMgrOff:424 playerVSlot:64 playerIDOff:40 mapEnd:24 mapBuckets:32 mapMask:56 coordsOff:704 parentOff:336 nameOff:16\}$/);
    assert.match(d.trail[0], /^gameEngine=[0-9a-f]+$/);
    assert.match(d.trail.at(-1), /^player=[0-9a-f]+ err=<nil>$/);
    assert.equal(`${JSON.stringify(d.where)}\n`, playing);
    assert.equal(await where('?debug='), playing);
  });

  test('an unreadable graph, then the game exits', async () => {
    await t.game.set('unreadable');
    assert.equal(await where(), answer('pointer not readable'));
    await t.game.exit();
    assert.equal(await where(), answer('Grim Dawn is not running', 'pointer not readable'));
    assert.equal(await where(), answer('Grim Dawn is not running', 'pointer not readable'));
  });
});

describe('/api/where when the game exits mid-session', () => {
  const t = withGame();

  test('answers "not running" without a stored read error', async () => {
    await t.game.set('playing');
    assert.equal(await where(), playing);
    await t.game.exit();
    assert.equal(await where(), answer('Grim Dawn is not running'));
  });
});
