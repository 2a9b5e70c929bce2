// /api/where of the real companion against the fake game process (Linux):
// the game's states, the debug form, and the game going away.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startFakeGame } from './fake-game.mjs';
import { put, request, startCompanion, tempHome } from './harness.mjs';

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
    await t.game.set('at Levels/Region0A002.lvl 10.5 2 -3');
    assert.equal(await where(), '{"ok":true,"region":"Levels/Region0A002.lvl","pos":[10.5,2,-3]}\n');
    await t.game.set('at levels/world001.map 1234.5 -17.25 0.1');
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

  test('a module file deleted while the game runs is still the module', async () => {
    fs.rmSync(path.join(t.game.dir, 'Game.dll'));
    await t.game.set('unreadable');  // the failed read makes the companion attach again
    assert.equal(await where(), answer('pointer not readable'));
    await t.game.set('playing');
    assert.equal(await where(), playing);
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

// Yama's ptrace_scope refuses the read (made certain here by CK_READ_ERRNO,
// since the test may run with the right to trace anything): the answer names
// the setting, which the page turns into what to do.
test('a read refused with EPERM names kernel.yama.ptrace_scope', async () => {
  const game = await startFakeGame();
  const home = tempHome();
  const scope = put(path.join(home, 'ptrace_scope'), '1\n');
  const c = await startCompanion({ home, env: { CK_GAME_PID: String(game.pid), CK_READ_ERRNO: '1', CK_PTRACE_SCOPE_FILE: scope } });
  try {
    assert.equal(await where(), answer("couldn't open Grim Dawn: operation not permitted (kernel.yama.ptrace_scope is 1)"));
    fs.writeFileSync(scope, 'x');  // unreadable as a value: the plain system text
    assert.equal(await where(), answer("couldn't open Grim Dawn: operation not permitted"));
  } finally {
    await c.stop();
    game.stop();
  }
});
