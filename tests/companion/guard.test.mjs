import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { request, startCompanion } from './harness.mjs';

describe('request guard', () => {
  let c;
  before(async () => { c = await startCompanion(); });
  after(async () => { await c.stop(); });

  test('Host, X-CK and Origin table', async () => {
    const cases = [
      ['/', { Host: '127.0.0.1:47819' }, 200],
      ['/', { Host: 'localhost:47819' }, 200],
      ['/', { Host: 'LOCALHOST:47819' }, 403],
      ['/', { Host: '127.0.0.1' }, 403],
      ['/', { Host: 'evil.example:47819' }, 403],
      ['/api/info', { 'X-CK': undefined }, 403],
      ['/api/info', { 'X-CK': 'true' }, 403],
      ['/api/info', { 'X-CK': '11' }, 403],
      ['/api/info', { 'X-CK': '1' }, 200],
      ['/api/info', { Origin: 'http://127.0.0.1:47819' }, 200],
      ['/api/info', { Origin: 'https://localhost:47819' }, 200],
      ['/api/info', { Origin: 'null' }, 403],
      ['/api/info', { Origin: 'http://evil.example' }, 403],
      ['/api/nothing', {}, 404],
      ['/api/nothing', { 'X-CK': undefined }, 403],
    ];
    for (const [p, headers, status] of cases) {
      const r = await request(p, { headers });
      assert.equal(r.status, status, `${p} ${JSON.stringify(headers)}`);
      if (status === 403) assert.equal(r.body, 'forbidden\n');
      if (status === 404) assert.equal(r.body, '404 page not found\n');
      if (status !== 403) {
        assert.equal(r.headers['cache-control'], 'no-store');
        assert.equal(r.headers['x-content-type-options'], 'nosniff');
      }
    }
  });

  test('info record', async () => {
    const r = await request('/api/info');
    assert.equal(r.headers['content-type'], 'application/json');
    assert.ok(r.body.endsWith('}\n'));
    const info = JSON.parse(r.body);
    assert.deepEqual(Object.keys(info), [...Object.keys(info)].sort());
    assert.equal(info.app, true);
    assert.equal(info.version, '1.4.3');
    assert.equal(info.siteFrom, 'built-in');
    assert.ok(!('updatedFrom' in info));
  });

  test('unclean paths are redirected, not served', async () => {
    const r = await request('//api/../index.html?x=1', { headers: { 'X-CK': undefined } });
    assert.equal(r.status, 301);
    assert.equal(r.headers.location, '/index.html?x=1');
  });

  test('ping and quit methods', async () => {
    assert.equal((await request('/api/ping')).body, 'ok');
    const q = await request('/api/quit');
    assert.equal(q.status, 405);
    assert.equal(q.body, 'POST only\n');
  });
});
