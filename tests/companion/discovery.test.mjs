import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { put, request, startCompanion, tempHome } from './harness.mjs';
import { steamHome, T0, T1, T2 } from './steam_home.mjs';

const info = async () => JSON.parse((await request('/api/info')).body);
const config = (body) => request('/api/config', { method: 'POST', body: JSON.stringify(body) });

describe('save and game folder discovery', () => {
  let c, home, h;
  before(async () => {
    home = tempHome();
    h = steamHome(home);
    c = await startCompanion({ home, env: { USER: 'player', WINEPREFIX: path.join(home, 'prefix') } });
  });
  after(async () => { await c.stop(); });

  test('Proton and Steam Cloud saves, the newest active, the game in a second library', async () => {
    const i = await info();
    assert.deepEqual(i.roots, [
      { count: 1, id: 'local', label: 'Local saves (Documents)', newest: T1, path: h.local },
      { count: 2, id: 'steam:111', label: 'Steam Cloud saves (Steam account 111)', newest: T2, path: h.cloud('111') },
      { count: 1, id: 'steam:222', label: 'Steam Cloud saves (Steam account 222)', newest: T0, path: h.cloud('222') },
    ]);
    assert.equal(i.active, 'steam:111');
    assert.equal(i.saveRoot, '');
    assert.deepEqual(i.game, { custom: false, found: true, path: h.game });
  });

  test('the Wine prefix adds a second local root; an empty one loses the automatic choice', async () => {
    const wine = path.join(home, 'prefix/drive_c/users/player/Documents/My Games/Grim Dawn/save');
    fs.mkdirSync(wine, { recursive: true });
    let i = await info();
    assert.deepEqual(i.roots[1], { count: 0, id: 'local:2', label: 'Local saves (Documents 2)', newest: 0, path: wine });
    assert.equal(i.active, 'steam:111');
    fs.rmSync(path.join(home, 'prefix'), { recursive: true });
  });

  test('the user\'s choice, while its root exists', async () => {
    assert.equal(JSON.parse((await config({ saveRoot: 'steam:222' })).body).active, 'steam:222');
    assert.equal((await config({ saveRoot: 'steam:999' })).status, 200);
    const i = await info();
    assert.equal(i.saveRoot, 'steam:999');
    assert.equal(i.active, 'steam:111');
    await config({ saveRoot: '' });
  });

  test('one cloud account is labelled plainly; stray userdata entries give no root', async () => {
    const account222 = path.join(h.steam, 'userdata/222');
    fs.renameSync(account222, path.join(home, 'away'));
    put(path.join(h.steam, 'userdata/333/219990/remote/other.txt'));
    put(path.join(h.steam, 'userdata/444'), 'a file');
    try {
      const i = await info();
      assert.deepEqual(i.roots.map((r) => [r.id, r.label]), [
        ['local', 'Local saves (Documents)'],
        ['steam:111', 'Steam Cloud saves'],
      ]);
    } finally {
      fs.renameSync(path.join(home, 'away'), account222);
    }
  });

  test('game folder: Steam first, then the other stores; a configured folder always wins', async () => {
    const heroic = path.join(home, 'Games/Heroic/Grim Dawn');
    put(path.join(heroic, 'database/database.arz'), 'x');
    assert.equal((await info()).game.path, h.game);

    fs.renameSync(h.game, path.join(home, 'moved'));
    try {
      assert.deepEqual((await info()).game, { custom: false, found: true, path: heroic });
      fs.rmSync(path.join(heroic, 'database/database.arz'));
      fs.mkdirSync(path.join(heroic, 'database/database.arz'));  // a folder is no install
      assert.deepEqual((await info()).game, { custom: false, found: false, path: '' });
    } finally {
      fs.renameSync(path.join(home, 'moved'), h.game);
    }

    // Configured and later gone: kept, reported as not found.
    const mine = path.join(home, 'my copy');
    put(path.join(mine, 'database/database.arz'), 'x');
    assert.equal((await config({ gameDir: mine })).status, 200);
    fs.rmSync(mine, { recursive: true });
    assert.deepEqual((await info()).game, { custom: true, found: false, path: mine });
    await config({ gameDir: '' });
  });
});

test('nothing installed: no roots, no active root, no game', async () => {
  const c = await startCompanion();
  try {
    const i = await info();
    assert.deepEqual(i.roots, []);
    assert.ok(!('active' in i));
    assert.deepEqual(i.game, { custom: false, found: false, path: '' });
  } finally {
    await c.stop();
  }
});
