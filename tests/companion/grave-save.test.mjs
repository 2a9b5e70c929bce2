// /api/grave-save: a grave's last save kept in the data folder, one file per
// grave the stored state holds, under an id that never becomes more than a
// plain file name, all of them within one bound.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { HOST, rawExchange, request, root, startCompanion } from './harness.mjs';

const LIMIT = 4 * 1024 * 1024;
const realSave = fs.readFileSync(path.join(root, '../shared/fixtures/real/saves/_TestMain121/player.gdc'));
const put = (id, body) => request(`/api/grave-save?id=${id}`, { method: 'PUT', body });
const get = (id) => request(`/api/grave-save?id=${id}`, { raw: true });
const del = (id) => request(`/api/grave-save?id=${id}`, { method: 'DELETE' });

describe('kept grave saves', () => {
  let c, graves;
  before(async () => {
    c = await startCompanion();
    graves = path.join(c.dataDir, 'graves');
    const chars = ['k3x9', 'x'.repeat(16), 'kept', 'big', 'small'].map((id) => ({ id, name: id, status: 'fallen' }));
    chars.push({ id: 'alive1', name: 'Alive', status: 'alive' });
    assert.equal((await request('/api/state', { method: 'POST', body: JSON.stringify({ chars, savedAt: 1 }) })).body, 'ok');
  });
  after(async () => { await c.stop(); });

  test('kept, handed back byte for byte, and removed', async () => {
    assert.deepEqual([(await get('k3x9')).status], [404]);
    const r = await put('k3x9', realSave);
    assert.deepEqual([r.status, r.body], [200, 'ok']);
    assert.ok(fs.readFileSync(path.join(graves, 'k3x9.gdc')).equals(realSave));
    const back = await get('k3x9');
    assert.equal(back.headers['content-type'], 'application/octet-stream');
    assert.ok(back.buf.equals(realSave));

    // A second keep replaces the first whole; the atomic write leaves no ".tmp".
    await put('k3x9', realSave.subarray(0, 100));
    assert.equal((await get('k3x9')).buf.length, 100);
    assert.deepEqual(fs.readdirSync(graves), ['k3x9.gdc']);

    assert.deepEqual([(await del('k3x9')).body], ['ok']);
    assert.deepEqual(fs.readdirSync(graves), []);
    const gone = await request('/api/grave-save?id=k3x9');
    assert.deepEqual([gone.status, gone.body], [404, 'not found\n']);
    assert.deepEqual([(await del('k3x9')).body], ['ok'], 'removing what is gone is no error');
  });

  test('only a short plain id names a file', async () => {
    const state = (await request('/api/state')).body;
    for (const id of ['', 'K3X9', '..', '..%2Ftracker.json', '%2e%2e', 'a%2Fb', 'a.b', 'a%5Cb', 'a%00', 'a%20b', 'x'.repeat(17), '%C3%BC']) {
      for (const r of [await put(id, 'x'), await get(id), await del(id)]) {
        assert.deepEqual([r.status, r.buf.toString()], [400, 'bad id\n'], JSON.stringify(id));
      }
    }
    assert.equal((await put('x'.repeat(16), 'x')).body, 'ok', 'sixteen characters pass');
    await del('x'.repeat(16));
    assert.equal((await request('/api/state')).body, state);
    assert.deepEqual(fs.readdirSync(graves), []);
  });

  test('bodies and methods it refuses', async () => {
    await put('kept', realSave);
    const refused = [
      [await put('kept', ''), 400, 'bad data\n'],
      [await request('/api/grave-save?id=kept', { method: 'POST' }), 405, 'GET, PUT or DELETE\n'],
      // A body with a method that takes none: refused before it is read.
      [await request('/api/grave-save?id=kept', { method: 'POST', body: 'x' }), 413, 'request body too large\n'],
      // Over the limit by its declared length: refused before a byte of it is read.
      [await rawExchange([`PUT /api/grave-save?id=kept HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\nContent-Length: ${LIMIT + 1}\r\n\r\nxx`]), 413, 'request body too large\n'],
      // Over it as a chunked body: refused as it passes the limit.
      [await rawExchange([`PUT /api/grave-save?id=big HTTP/1.1\r\nHost: ${HOST}\r\nX-CK: 1\r\nTransfer-Encoding: chunked\r\n\r\n`,
        `${(LIMIT + 1).toString(16)}\r\n`, Buffer.alloc(LIMIT + 1, 1), '\r\n0\r\n\r\n']), 413, 'request body too large\n'],
    ];
    for (const [r, status, body] of refused) assert.deepEqual([r.status, r.body], [status, body]);
    assert.deepEqual(fs.readdirSync(graves), ['kept.gdc'], 'nothing stored');
    assert.ok((await get('kept')).buf.equals(realSave), 'the kept save unchanged');
    assert.equal((await put('big', Buffer.alloc(LIMIT, 7))).body, 'ok', 'exactly the limit is taken');
    assert.equal((await get('big')).buf.length, LIMIT);
  });

  test('a save only for a grave the stored state holds, and all of them within 256 MiB', async () => {
    for (const id of ['alive1', 'nobody']) {
      const r = await put(id, 'x');
      assert.deepEqual([r.status, r.body], [404, 'no such grave\n'], id);
    }
    // Kept saves filling the bound but for 100 bytes (a sparse file takes no disk).
    fs.mkdirSync(graves, { recursive: true });
    const filler = path.join(graves, 'filler.gdc');
    fs.writeFileSync(filler, '');
    fs.truncateSync(filler, 256 * 2 ** 20 - 100 - fs.readdirSync(graves).filter((n) => n !== 'filler.gdc')
      .reduce((sum, n) => sum + fs.statSync(path.join(graves, n)).size, 0));
    const full = await put('small', Buffer.alloc(101, 1));
    assert.deepEqual([full.status, full.body],
      [507, 'The Hall\'s kept saves have used their 256 MiB: lay some graves to rest to make room.\n']);
    assert.ok(!fs.existsSync(path.join(graves, 'small.gdc')));
    assert.equal((await put('small', Buffer.alloc(100, 1))).body, 'ok', 'what fits is kept');
    assert.equal((await put('small', Buffer.alloc(90, 1))).body, 'ok', 'a grave\'s own earlier copy makes room for its next');
    fs.rmSync(filler);
  });
});
