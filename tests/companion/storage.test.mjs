import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { HOST, put, rawExchange, request, startCompanion, tempHome } from './harness.mjs';

const post = (p, body, headers) => request(p, { method: 'POST', body, headers });

// The companion runs in a time zone where it is about noon now, so that no
// test here meets midnight; today() is its local date.
const offsetHours = 12 - new Date().getUTCHours();
const NOON_TZ = `CKT${offsetHours > 0 ? '-' : '+'}${Math.abs(offsetHours)}`;
const today = () => new Date(Date.now() + offsetHours * 3600e3).toISOString().slice(0, 10);

describe('tracker state', () => {
  let c, tracker, backups;
  before(async () => {
    c = await startCompanion({ env: { TZ: NOON_TZ } });
    tracker = path.join(c.dataDir, 'tracker.json');
    backups = path.join(c.dataDir, 'backups');
  });
  after(async () => { await c.stop(); });

  test('first run, then bodies stored exactly as sent', async () => {
    const first = await request('/api/state');
    assert.deepEqual([first.status, first.body], [204, '']);

    assert.deepEqual([(await post('/api/state', '{}')).body], ['ok']);
    assert.equal(fs.readFileSync(tracker, 'utf8'), '{}');
    const spaced = '  {"chars":[1,2,3]} \n';
    const r = await post('/api/state', spaced);
    assert.deepEqual([r.status, r.headers['content-type'], r.body], [200, 'text/plain; charset=utf-8', 'ok']);
    const got = await request('/api/state');
    assert.deepEqual([got.status, got.headers['content-type'], got.body], [200, 'application/json', spaced]);
  });

  test('bad bodies change nothing', async () => {
    const before = fs.readFileSync(tracker, 'utf8');
    for (const body of ['1', '', ' ', '{', 'not json', '{} {}']) {
      const r = await post('/api/state', body);
      assert.deepEqual([r.status, r.body], [400, 'bad data\n'], JSON.stringify(body));
    }
    // Longer than 64 MiB, even with a valid first 64 MiB: refused from its
    // length alone, before any of it is read, so the answer always arrives.
    const huge = `POST /api/state HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\nContent-Length: ${64 * 1024 * 1024 + 1}\r\n\r\n{}`;
    const reply = await rawExchange([huge], { wait: 5000 });
    assert.deepEqual([reply.status, reply.body], [413, 'request body too large\n']);
    assert.equal(fs.readFileSync(tracker, 'utf8'), before);
    assert.deepEqual([(await request('/api/state', { method: 'PUT' })).body], ['GET or POST\n']);
  });

  test('concurrent saves are applied one at a time; readers see whole bodies', async () => {
    const bodies = Array.from({ length: 8 }, (_, i) => JSON.stringify({ n: i, pad: String(i).repeat(200000) }));
    const results = await Promise.all([
      ...bodies.map((b) => post('/api/state', b)),
      ...bodies.map(() => request('/api/state')),
    ]);
    for (const r of results.slice(0, bodies.length)) assert.equal(r.body, 'ok');
    for (const r of results.slice(bodies.length)) assert.ok(r.body === '  {"chars":[1,2,3]} \n' || bodies.includes(r.body));
    assert.ok(bodies.includes(fs.readFileSync(tracker, 'utf8')));
    assert.ok(!fs.existsSync(`${tracker}.tmp`));
  });

  test('one backup per day holding its last save; thirty kept, strays counted', async () => {
    fs.rmSync(backups, { recursive: true, force: true });
    // Twenty-nine older days and a stray that sorts after every date: thirty.
    const old = Array.from({ length: 29 }, (_, i) => `tracker-2000-01-${String(i + 1).padStart(2, '0')}.json`);
    for (const n of [...old, 'tracker-zzz']) put(path.join(backups, n), 'old');
    put(path.join(backups, 'other.txt'), 'not a backup');

    await post('/api/state', '{"save":1}');
    await post('/api/state', '{"save":2}');
    const mine = `tracker-${today()}.json`;
    assert.equal(fs.readFileSync(path.join(backups, mine), 'utf8'), '{"save":2}');
    assert.deepEqual(fs.readdirSync(backups).sort(), [...old.slice(1), mine, 'other.txt', 'tracker-zzz'].sort());
  });
});

describe('settings', () => {
  let c, home, configFile;
  const config = (body) => post('/api/config', typeof body === 'string' ? body : JSON.stringify(body));
  before(async () => {
    home = tempHome();
    put(path.join(home, '.local/share/Cairnkeeper/config.json'), '{"saveRoot":"steam:5","gameDir":7,"extra":true}');
    c = await startCompanion({ home });
    configFile = path.join(c.dataDir, 'config.json');
  });
  after(async () => { await c.stop(); });

  test('loaded at start; "{}" changes nothing and rewrites the file', async () => {
    assert.equal(JSON.parse((await request('/api/info')).body).saveRoot, 'steam:5');
    fs.rmSync(configFile);
    const r = await config({});
    assert.equal(r.status, 200);
    assert.deepEqual(JSON.parse(r.body), JSON.parse((await request('/api/info')).body));
    assert.equal(fs.readFileSync(configFile, 'utf8'), '{\n  "saveRoot": "steam:5"\n}');
    assert.deepEqual([(await request('/api/config')).body], ['POST only\n']);
  });

  test('null leaves a setting alone, the empty text clears it, other types refuse the request', async () => {
    const cases = [
      [{ saveRoot: null }, 200, 'steam:5'],
      [{ saveRoot: 5 }, 400, 'steam:5'],
      [{ saveRoot: 'local', gameDir: false }, 400, 'steam:5'],
      ['[1]', 400, 'steam:5'],
      ['', 400, 'steam:5'],
      ['{"saveRoot":"local"} trailing words', 400, 'steam:5'],
      [{ saveRoot: '' }, 200, ''],
    ];
    for (const [body, status, saveRoot] of cases) {
      const r = await config(body);
      assert.equal(r.status, status, JSON.stringify(body));
      if (status === 400) assert.equal(r.body, 'bad request\n');
      assert.equal(JSON.parse((await request('/api/info')).body).saveRoot, saveRoot, JSON.stringify(body));
    }
    assert.equal(fs.readFileSync(configFile, 'utf8'), '{}');
  });

  test('the game folder: pasted program paths, checks and clearing', async () => {
    const install = path.join(home, 'Grim Dawn');
    put(path.join(install, 'database/database.arz'), 'x');
    put(path.join(install, 'x64/Grim Dawn.exe'), 'x');

    let r = await config({ gameDir: ` "${install}/x64/Grim Dawn.EXE" ` });
    assert.equal(r.status, 200);
    assert.deepEqual(JSON.parse(r.body).game, { custom: true, found: true, path: install });
    assert.equal(fs.readFileSync(configFile, 'utf8'), `{\n  "gameDir": ${JSON.stringify(install)}\n}`);

    // An empty database is refused at once.
    put(path.join(home, 'hollow/database/database.arz'), '');
    r = await config({ gameDir: path.join(home, 'hollow') });
    assert.deepEqual([r.status, r.body], [400, "That folder doesn't look like a Grim Dawn install (no database/database.arz inside).\n"]);

    // Not an install: refused and not written, but the save root of the same request holds.
    r = await config({ saveRoot: 'steam:7', gameDir: path.join(home, 'elsewhere') });
    assert.deepEqual([r.status, r.body], [400, "That folder doesn't look like a Grim Dawn install (no database/database.arz inside).\n"]);
    const i = JSON.parse((await request('/api/info')).body);
    assert.deepEqual([i.saveRoot, i.game.path], ['steam:7', install]);
    assert.ok(!fs.readFileSync(configFile, 'utf8').includes('steam:7'));

    r = await config({ gameDir: '' });
    assert.deepEqual(JSON.parse(r.body).game, { custom: false, found: false, path: '' });
  });

  test('a body over 64 KiB is refused before it is read', async () => {
    const kept = JSON.parse((await request('/api/info')).body).saveRoot;
    // Only the head is sent: the answer comes from the declared length alone.
    const head = `POST /api/config HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\nContent-Length: 65537\r\n\r\n{"saveRoot":"a"}`;
    const r = await rawExchange([head]);
    assert.deepEqual([r.status, r.body], [413, 'request body too large\n']);
    assert.equal(JSON.parse((await request('/api/info')).body).saveRoot, kept);
    assert.equal((await config(`{"saveRoot":"b"}${' '.repeat(65536 - 16)}`)).status, 200, 'exactly 64 KiB is taken');
    assert.equal(JSON.parse((await request('/api/info')).body).saveRoot, 'b');
  });
});

test('at start, temp files of writes cut off by a crash are removed; recent ones and others stay', async () => {
  const home = tempHome();
  const data = path.join(home, '.local/share/Cairnkeeper');
  const hourAgo = Date.now() - 3600e3;
  const stale = ['tracker.json.tmp', 'config.json.tmp', 'backups/tracker-2024-03-09.json.tmp', 'graves/a1.gdc.tmp', 'grimtools/data.js.tmp']
    .map((f) => put(path.join(data, f), 'x'.repeat(4096), hourAgo));
  const kept = [
    put(path.join(data, 'tracker.json'), '{}', hourAgo),
    put(path.join(data, 'backups/tracker-2024-03-09.json'), '{}', hourAgo),
    // Written just now: perhaps by a copy that is stopping.
    put(path.join(data, 'graves/b2.gdc.tmp'), 'x'),
    // The browser profile's own files are the browser's.
    put(path.join(data, 'window/Default/x.tmp'), 'x', hourAgo),
  ];
  const c = await startCompanion({ home });
  try {
    assert.deepEqual(stale.filter((f) => fs.existsSync(f)), []);
    assert.deepEqual(kept.filter((f) => !fs.existsSync(f)), []);
  } finally {
    await c.stop();
  }
});
