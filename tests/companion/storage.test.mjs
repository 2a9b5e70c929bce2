import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { HOST, dataDir, put, rawExchange, request, startCompanion, tempHome, waitFor } from './harness.mjs';

const post = (p, body, headers) => request(p, { method: 'POST', body, headers });

// The companion runs in a time zone where it is about noon now, so that no
// test here meets midnight.
const offsetHours = 12 - new Date().getUTCHours();
const NOON_TZ = `CKT${offsetHours > 0 ? '-' : '+'}${Math.abs(offsetHours)}`;

const state = () => request('/api/state');
const change = (body) => post('/api/state/change', typeof body === 'string' ? body : JSON.stringify(body));
const stampOf = (r) => Number(r.headers['x-stamp']);
const stateTagged = (tag) => request('/api/state', { headers: { 'If-None-Match': tag } });

describe('tracker state', () => {
  let c;
  before(async () => {
    c = await startCompanion({ env: { TZ: NOON_TZ } });
  });
  after(async () => { await c.stop(); });

  test('first run, then bodies stored exactly as sent', async () => {
    const first = await state();
    assert.deepEqual([first.status, first.body, stampOf(first)], [204, '', 0]);
    assert.equal((await stateTagged('"0"')).status, 204, 'no state is kept at stamp 0');

    assert.deepEqual([(await post('/api/state', '{}')).body], ['ok']);
    assert.equal((await state()).body, '{}');
    const spaced = '  {"chars":[1,2,3]} \n';
    const r = await post('/api/state', spaced);
    assert.deepEqual([r.status, r.headers['content-type'], r.body, stampOf(r)], [200, 'text/plain; charset=utf-8', 'ok', 2]);
    const got = await state();
    assert.deepEqual([got.status, got.headers['content-type'], got.body, stampOf(got)], [200, 'application/json', spaced, 2]);
    assert.ok(!fs.existsSync(path.join(c.dataDir, 'tracker.json')));
  });

  test('bad bodies change nothing', async () => {
    const before = (await state()).body;
    for (const body of ['1', '', ' ', '{', 'not json', '{} {}']) {
      const r = await post('/api/state', body);
      assert.deepEqual([r.status, r.body], [400, 'bad data\n'], JSON.stringify(body));
    }
    // Longer than 64 MiB, even with a valid first 64 MiB: refused from its
    // length alone, before any of it is read, so the answer always arrives.
    for (const route of ['/api/state', '/api/state/change']) {
      const huge = `POST ${route} HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\nContent-Length: ${64 * 1024 * 1024 + 1}\r\n\r\n{}`;
      const reply = await rawExchange([huge], { wait: 5000 });
      assert.deepEqual([reply.status, reply.body], [413, 'request body too large\n'], route);
    }
    assert.equal((await state()).body, before);
    assert.deepEqual([(await request('/api/state', { method: 'PUT' })).body], ['GET or POST\n']);
    assert.deepEqual([(await request('/api/state/change')).status], [405]);
  });

  test('concurrent saves are applied one at a time; readers see whole bodies', async () => {
    const bodies = Array.from({ length: 8 }, (_, i) => JSON.stringify({ chars: [{ id: `c${i}`, pad: String(i).repeat(200000) }], n: i }));
    const results = await Promise.all([
      ...bodies.map((b) => post('/api/state', b)),
      ...bodies.map(() => state()),
    ]);
    for (const r of results.slice(0, bodies.length)) assert.equal(r.body, 'ok');
    for (const r of results.slice(bodies.length)) assert.ok(r.body === '  {"chars":[1,2,3]} \n' || bodies.includes(r.body));
    assert.ok(bodies.includes((await state()).body));
  });

  test('changes: records put and removed on the stored stamp, in the page\'s own form', async () => {
    // The page's state, and what JSON.stringify makes of it after each change.
    const S = {
      chars: [{ id: 'a1', name: 'Ærin "the" [Bold]', level: 3 }, { id: 'b2', name: 'Kael', status: 'fallen' }],
      active: 'a1', diff: 'normal', exp: { AoM: true, FG: true, FoA: false }, savedAt: 1,
    };
    let r = await post('/api/state', JSON.stringify(S));
    let stamp = stampOf(r);
    const rest = () => Object.fromEntries(Object.entries(S).filter(([k]) => k !== 'chars'));

    S.chars[0].level = 4;
    S.chars.push({ id: 'c3', name: 'Nyx', snap: { gear: [null, { n: '}],' }] } });
    S.chars.splice(1, 1);
    S.diff = 'elite';
    r = await change({ base: stamp, put: [S.chars[0], S.chars[1]], remove: ['b2'], rest: rest() });
    assert.deepEqual([r.status, JSON.parse(r.body)], [200, { stamp: stamp + 1 }]);
    stamp += 1;
    const got = await state();
    assert.deepEqual([got.body, stampOf(got)], [JSON.stringify(S), stamp]);

    // A change made on an older stamp (another window's) writes nothing: 409
    // with the stored stamp, so the page reads again and merges.
    r = await change({ base: stamp - 1, remove: ['a1'] });
    assert.deepEqual([r.status, r.body, stampOf(r)], [409, 'changed since\n', stamp]);
    assert.equal((await state()).body, JSON.stringify(S));

    for (const body of ['{}', '[]', '{"base":"1"}', `{"base":${stamp},"put":[{"name":"no id"}]}`,
      `{"base":${stamp},"put":[{"id":"${'x'.repeat(65)}"}]}`, `{"base":${stamp},"rest":{"chars":[]}}`, 'not json']) {
      r = await change(body);
      assert.deepEqual([r.status, r.body], [400, 'bad data\n'], body);
    }
    assert.equal(stampOf(await state()), stamp);
  });

  test('asked with the stored state\'s tag: 304 with its stamp and tag, no document; any other tag, the document', async () => {
    const now = await state();
    const { etag } = now.headers;
    const stamp = stampOf(now);
    assert.match(etag, /^"\d+-[^"]+"$/);
    const cases = [
      [etag, 304], [`W/${etag}`, 304], [`"x", ${etag}`, 304],
      [`"${stamp}"`, 200], [etag.slice(1, -1), 200], ['"x"', 200], ['', 200],
    ];
    for (const [tag, status] of cases) {
      const r = await stateTagged(tag);
      assert.deepEqual([r.status, stampOf(r), r.headers.etag, r.body], [status, stamp, etag, status === 304 ? '' : now.body], tag);
    }
    // Every write answers with the tag of what is stored after it: a change,
    // a change refused, a whole state; the tag it had then gets the document.
    const moved = await change({ base: stamp, rest: { moved: true } });
    const refused = await change({ base: stamp, rest: { moved: false } });
    const stored = await stateTagged(etag);
    assert.deepEqual([moved.status, refused.status, stored.status, JSON.parse(stored.body).moved], [200, 409, 200, true]);
    assert.notEqual(stored.headers.etag, etag);
    assert.deepEqual([moved.headers.etag, refused.headers.etag], [stored.headers.etag, stored.headers.etag]);
    const whole = await post('/api/state', stored.body);
    assert.equal(whole.headers.etag, (await state()).headers.etag);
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
    put(path.join(data, 'config.json'), '{}', hourAgo),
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

test('one backup per day holding its last state, a database of its own; thirty kept with the older files', async () => {
  const home = tempHome();
  const data = dataDir(home);
  const backups = path.join(data, 'backups');
  // Twenty-eight older days, a stray that sorts after every date, and a
  // tracker.json of the version before, moved in and kept as its day's backup.
  const old = Array.from({ length: 28 }, (_, i) => `tracker-2000-01-${String(i + 1).padStart(2, '0')}.json`);
  for (const n of [...old, 'tracker-zzz']) put(path.join(backups, n), 'old');
  put(path.join(backups, 'other.txt'), 'not a backup');
  const before = JSON.stringify({ chars: [{ id: 'a', name: 'Ærin' }], diff: 'elite', savedAt: 5 });
  put(path.join(data, 'tracker.json'), before, Date.UTC(2000, 1, 1, 12));

  // Two zones 26 hours apart always have different dates: a day's last
  // state, then the first write of a later day.
  const west = 'CKW+12', east = 'CKE-14';
  const localDay = (hours) => new Date(Date.now() + hours * 3600e3).toISOString().slice(0, 10);
  let ck = await startCompanion({ home, env: { TZ: west } });
  assert.equal((await state()).body, before, 'moved in byte for byte');
  await post('/api/state', '{"save":1}');
  await post('/api/state', '{"save":2}');
  await ck.stop();
  ck = await startCompanion({ home, env: { TZ: east } });
  await post('/api/state', '{"save":3}');
  await ck.stop();

  const westDay = `tracker-${localDay(-12)}.db`;
  assert.deepEqual(fs.readdirSync(backups).sort(),
    [...old.slice(1), 'tracker-2000-02-01.json', westDay, 'other.txt', 'tracker-zzz'].sort());
  assert.equal(fs.readFileSync(path.join(backups, 'tracker-2000-02-01.json'), 'utf8'), before);
  assert.ok(!fs.existsSync(path.join(data, 'tracker.json')));

  // The page lists them, newest first, and takes one back as the state it
  // holds; reading a backup leaves the folder as it was.
  const listed = fs.readdirSync(backups).sort();
  ck = await startCompanion({ home });
  const list = JSON.parse((await request('/api/backups')).body);
  assert.deepEqual(list.map((b) => b.name), [westDay, 'tracker-2000-02-01.json', ...old.slice(1).reverse()]);
  assert.deepEqual(list[0], { name: westDay, day: localDay(-12), size: fs.statSync(path.join(backups, westDay)).size });
  const backup = (name) => request(`/api/backup?name=${encodeURIComponent(name)}`);
  assert.equal((await backup(westDay)).body, '{"save":2}');
  assert.equal((await backup('tracker-2000-02-01.json')).body, before);
  for (const [name, status] of [['../tracker.db', 400], ['tracker-zzz', 400], ['other.txt', 400],
    ['tracker-2000-01-01.json/../tracker.db', 400], ['', 400], ['tracker-1999-01-01.db', 404]]) {
    assert.equal((await backup(name)).status, status, name);
  }
  await ck.stop();
  assert.deepEqual(fs.readdirSync(backups).sort(), listed);

  // Restored by hand as the README says: the copy in place of tracker.db,
  // its journal files gone.
  fs.copyFileSync(path.join(backups, westDay), path.join(data, 'tracker.db'));
  for (const f of ['tracker.db-wal', 'tracker.db-shm']) fs.rmSync(path.join(data, f), { force: true });
  ck = await startCompanion({ home });
  assert.equal((await state()).body, '{"save":2}');
  await ck.stop();
});

test('a companion killed while writing leaves the last whole change', async () => {
  const home = tempHome();
  const pad = 'p'.repeat(100000);
  const docOf = (n) => JSON.stringify({ chars: Array.from({ length: 20 }, (_, i) => ({ id: `r${i}`, n, pad })), n });
  let ck = await startCompanion({ home });
  let acked = 0;
  let stamp = 0;
  // Writes one after the other, whole states and changes in turn, until
  // the companion is killed in the middle of one.
  const writes = (async () => {
    for (let n = 1; ; n++) {
      const r = n % 2
        ? await post('/api/state', docOf(n)).catch(() => null)
        : await change({ base: stamp, put: JSON.parse(docOf(n)).chars, rest: { n } }).catch(() => null);
      if (!r || r.status !== 200) return;
      stamp = stampOf(r);
      acked = n;
    }
  })();
  await waitFor(() => acked >= 5);
  ck.proc.kill('SIGKILL');
  await ck.exited;
  await writes;
  ck = await startCompanion({ home });
  const got = await state();
  const n = JSON.parse(got.body).n;
  assert.ok(n === acked || n === acked + 1, `state ${n} after ${acked} acknowledged`);
  assert.equal(got.body, docOf(n));
  await ck.stop();
});
