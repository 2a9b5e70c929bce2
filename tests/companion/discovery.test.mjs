import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { put, request, startCompanion, tempHome, waitFor } from './harness.mjs';
import { steamHome, T0, T1, T2 } from './steam_home.mjs';

// The first eight bytes of a save: seed 0 (0x55555555 scrambled), then "GDCX".
const SAVE_HEAD = 'UUUUGDCX';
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
      { count: 1, id: 'proton', label: 'Steam (Proton)', newest: T1, path: h.local },
      { count: 2, id: 'steam:111', label: 'Steam Cloud saves (Steam account 111)', newest: T2, path: h.cloud('111') },
      { count: 1, id: 'steam:222', label: 'Steam Cloud saves (Steam account 222)', newest: T0, path: h.cloud('222') },
    ]);
    assert.equal(i.active, 'steam:111');
    assert.equal(i.saveRoot, '');
    assert.deepEqual(i.game, { custom: false, found: true, path: h.game });
  });

  test('the Wine prefix adds a root of its own; an empty one loses the automatic choice', async () => {
    const wine = path.join(home, 'prefix/drive_c/users/player/Documents/My Games/Grim Dawn/save');
    fs.mkdirSync(wine, { recursive: true });
    let i = await info();
    assert.deepEqual(i.roots[1], { count: 0, id: 'wine', label: 'Wine', newest: 0, path: wine });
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
        ['proton', 'Steam (Proton)'],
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
      fs.writeFileSync(path.join(heroic, 'database/database.arz'), '');  // an empty database is no install
      assert.deepEqual((await info()).game, { custom: false, found: false, path: '' });
      fs.rmSync(path.join(heroic, 'database/database.arz'));
      fs.mkdirSync(path.join(heroic, 'database/database.arz'));  // nor is a folder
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

test('nothing installed: no roots, no active root, no game; roots that appear later are found by the next read', async () => {
  const home = tempHome();
  const c = await startCompanion({ home, env: { USER: 'player' } });
  const docs = (prefix, user = 'player') => path.join(prefix, 'drive_c/users', user, 'Documents/My Games/Grim Dawn/save');
  try {
    const i = await info();
    assert.deepEqual(i.roots, []);
    assert.ok(!('active' in i));
    assert.deepEqual(i.game, { custom: false, found: false, path: '' });

    // With nothing found, every request looks again.
    assert.equal((await request('/api/ls?root=saves&p=')).body, 'no Grim Dawn save folder found\n');
    const wine = docs(path.join(home, '.wine'));
    put(path.join(wine, 'main/_Old/player.gdc'), 'old', T0);
    assert.equal((await request('/api/ls?root=saves&p=')).body, '[{"dir":true,"name":"main"}]\n');

    // Found roots are kept between reads; a path that isn't in the kept root
    // makes them looked for again (once a second has passed since).
    const heroicPrefix = path.join(home, 'Games/Heroic/Prefixes/default/Grim Dawn');
    put(path.join(docs(heroicPrefix), 'main/_New/player.gdc'), 'new', T2);
    const r = await waitFor(async () => {
      const got = await request('/api/read?root=saves&p=main%2F_New%2Fplayer.gdc');
      return got.status === 200 && got;
    }, { timeout: 5000 });
    assert.equal(r.body, 'new');
  } finally {
    await c.stop();
  }
});

describe('saves and the game found through Snap Steam, Heroic, Lutris and a chosen folder', () => {
  let c, home, where;
  const docs = (prefix, user) => path.join(prefix, 'drive_c/users', user, 'Documents/My Games/Grim Dawn/save');
  before(async () => {
    home = tempHome();
    const snap = path.join(home, 'snap/steam/common/.local/share/Steam');
    const heroicPrefix = path.join(home, 'Games/Heroic/Prefixes/gd');  // a Proton prefix: "pfx" inside
    const flatpakPrefix = path.join(home, 'wine-epic');
    const lutrisPrefix = path.join(home, 'Games/grim-dawn');
    const otherPrefix = path.join(home, 'Games/another-game');
    const lutrisGame = path.join(lutrisPrefix, 'drive_c/GOG Games/Grim Dawn');
    where = {
      snapCloud: path.join(snap, 'userdata/555/219990/remote/save'),
      snapProton: docs(path.join(snap, 'steamapps/compatdata/219990/pfx'), 'steamuser'),
      heroic: docs(path.join(heroicPrefix, 'pfx'), 'steamuser'),
      epic: docs(flatpakPrefix, 'player'),
      lutris: docs(lutrisPrefix, 'player'),
      lutrisGame,
    };
    for (const [k, dir] of Object.entries(where)) if (k !== 'lutrisGame') put(path.join(dir, `main/_${k}/player.gdc`), `${SAVE_HEAD}${k}`, T1);
    put(path.join(docs(otherPrefix, 'player'), 'main/_x/player.gdc'));  // another game's prefix: not looked at

    const heroic = path.join(home, '.config/heroic');
    put(path.join(heroic, 'gog_store/installed.json'), JSON.stringify({ installed: [
      { appName: '1', install_path: '/elsewhere' },
      { appName: '1449651388', install_path: path.join(home, 'Games/Heroic/Grim Dawn GOG') },
    ] }));
    put(path.join(heroic, 'GamesConfig/1449651388.json'), JSON.stringify({ 1449651388: { winePrefix: heroicPrefix }, version: 'v0' }));
    const flatpak = path.join(home, '.var/app/com.heroicgameslauncher.hgl/config/heroic');
    put(path.join(flatpak, 'legendaryConfig/legendary/installed.json'), JSON.stringify({
      Eel: { app_name: 'Eel', title: 'Grim Dawn', install_path: '/nowhere' },
    }));
    put(path.join(flatpak, 'GamesConfig/Eel.json'), JSON.stringify({ Eel: { winePrefix: flatpakPrefix } }));

    const lutris = path.join(home, '.local/share/lutris/games');
    put(path.join(lutris, 'grim-dawn-1700000000.yml'),
      `game:
  exe: '${lutrisGame}/x64/Grim Dawn.exe'
  prefix: ${lutrisPrefix}
game_slug: grim-dawn
name: Grim Dawn
runner: wine
`);
    put(path.join(lutris, 'another-game-1.yml'), `game:
  prefix: ${otherPrefix}
name: Another Game
`);
    put(path.join(lutrisGame, 'database/database.arz'), 'x');
    c = await startCompanion({ home, env: { USER: 'player' } });
  });
  after(async () => { await c.stop(); });

  test('each root labelled with where it came from; the game from the Lutris install', async () => {
    const i = await info();
    assert.deepEqual(i.roots.map((r) => [r.id, r.label, r.path, r.count]), [
      ['proton', 'Steam (Proton)', where.snapProton, 1],
      ['heroic', 'Heroic', where.heroic, 1],
      ['heroic:2', 'Heroic 2', where.epic, 1],
      ['lutris', 'Lutris', where.lutris, 1],
      ['steam:555', 'Steam Cloud saves', where.snapCloud, 1],
    ]);
    assert.deepEqual(i.game, { custom: false, found: true, path: where.lutrisGame });
  });

  test('a chosen save folder: checked, its own root and the one followed, forgotten again', async () => {
    const mine = path.join(home, 'backup/Grim Dawn');
    fs.mkdirSync(path.join(mine, 'save/empty'), { recursive: true });
    // A shared folder with a save deep inside, and one whose save is empty.
    const shared = path.join(home, 'shared');
    put(path.join(shared, 'a/b/c/d/player.gdc'), SAVE_HEAD);
    put(path.join(home, 'hollow/main/_X/player.gdc'), '');
    const none = 'That folder holds no Grim Dawn characters (no readable player.gdc inside).';
    const refused = [
      [path.join(home, 'nothing here'), "That folder doesn't exist."],
      [mine, none],
      ['/', none],
      [shared, none],
      [path.join(home, 'hollow'), none],
    ];
    for (const [dir, message] of refused) {
      const r = await config({ saveDir: dir });
      assert.deepEqual([r.status, r.body], [400, `${message}\n`], dir);
    }
    put(path.join(mine, 'save/main/_Mine/player.gdc'), `${SAVE_HEAD}mine`, T0);
    // The "main" folder is accepted, and stands for the save folder above it.
    const main = path.join(mine, 'save/main');
    assert.equal(JSON.parse((await config({ saveDir: main })).body).saveDir, path.join(mine, 'save'));
    // The game's folder above "save" stands for it; pasted quotes and spaces go.
    let i = JSON.parse((await config({ saveDir: ` "${mine}" ` })).body);
    assert.deepEqual(i.roots[0], { count: 1, id: 'chosen', label: 'Chosen folder', newest: T0, path: path.join(mine, 'save') });
    assert.deepEqual([i.active, i.saveRoot, i.saveDir], ['chosen', 'chosen', path.join(mine, 'save')]);
    assert.match(fs.readFileSync(path.join(c.dataDir, 'config.json'), 'utf8'), /"saveDir": ".*backup\/Grim Dawn\/save"/);
    assert.equal((await request('/api/read?root=saves&p=main%2F_Mine%2Fplayer.gdc')).body, `${SAVE_HEAD}mine`);

    // "main" and a character's folder stand for the save folder above them.
    for (const inner of ['save/main', 'save/MAIN/', 'save/main/_Mine']) {
      i = JSON.parse((await config({ saveDir: path.join(mine, inner) })).body);
      assert.equal(i.roots[0].path, path.join(mine, 'save'), inner);
    }

    i = JSON.parse((await config({ saveDir: '' })).body);
    assert.deepEqual([i.roots.length, i.active, i.saveRoot, i.saveDir], [5, 'proton', '', '']);
    assert.equal(fs.readFileSync(path.join(c.dataDir, 'config.json'), 'utf8'), '{}');

    // The found Proton folder's "main" chosen: one root there, the chosen one.
    i = JSON.parse((await config({ saveDir: path.join(where.snapProton, 'main') })).body);
    assert.deepEqual(i.roots.map((r) => r.id), ['chosen', 'heroic', 'heroic:2', 'lutris', 'steam:555']);
    assert.equal(i.roots[0].path, where.snapProton);
    await config({ saveDir: '' });
  });
});
