// How the page leaves the server: compressed once at build time for clients
// that take gzip, never compressed for the API, assets revalidated by their
// tags, and never framed by others.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { request, root, startCompanion } from './harness.mjs';

const builtIn = fs.readFileSync(path.join(process.env.CK_SITE_OUT || path.join(root, 'build/site'), 'index.html'));
const gzip = { 'Accept-Encoding': 'gzip, deflate, br, zstd' };

describe('serving the page', () => {
  let c;
  before(async () => { c = await startCompanion(); });
  after(async () => { await c.stop(); });

  test('the page goes out gzip-compressed to clients that take it, the same bytes every time', async () => {
    const a = await request('/', { headers: gzip, raw: true });
    const b = await request('/index.html', { headers: gzip, raw: true });
    assert.equal(a.status, 200);
    assert.equal(a.headers['content-encoding'], 'gzip');
    assert.equal(a.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(a.headers.vary, 'Accept-Encoding');
    assert.ok(a.buf.length < builtIn.length / 3);
    assert.deepEqual(zlib.gunzipSync(a.buf), builtIn);
    assert.deepEqual(b.buf, a.buf, 'compressed once, not per request');

    const plain = await request('/', { raw: true });
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.deepEqual(plain.buf, builtIn);
    const refused = await request('/', { headers: { 'Accept-Encoding': 'gzip;q=0, br' }, raw: true });
    assert.deepEqual([refused.headers['content-encoding'], refused.buf.equals(builtIn)], [undefined, true]);
    // The compressed copy is a variant, not a file of its own.
    assert.equal((await request('/index.html.gz', { headers: gzip })).status, 404);
  });

  test('images and API replies are not compressed', async () => {
    for (const p of ['/assets/logo.webp', '/api/info', '/api/ping']) {
      const r = await request(p, { headers: gzip });
      assert.equal(r.status, 200, p);
      assert.equal(r.headers['content-encoding'], undefined, p);
    }
  });

  test('assets are kept by the browser and revalidated by their tag; the page never is', async () => {
    const page = await request('/', { headers: gzip });
    assert.deepEqual([page.headers['cache-control'], page.headers.etag], ['no-store', undefined]);

    const logo = await request('/assets/logo.webp', { raw: true });
    const tag = logo.headers.etag;
    assert.equal(logo.headers['cache-control'], 'no-cache');
    assert.match(tag, /^"[0-9a-f]+-[0-9a-f]{16}"$/);
    const again = await request('/assets/logo.webp', { headers: { 'If-None-Match': tag }, raw: true });
    assert.deepEqual([again.status, again.buf.length, again.headers.etag], [304, 0, tag]);
    const other = await request('/assets/logo.webp', { headers: { 'If-None-Match': '"0-0000000000000000"' }, raw: true });
    assert.deepEqual([other.status, other.buf.equals(logo.buf)], [200, true]);
    // Another file, another tag; a page whose tag was taken for it still comes whole.
    assert.notEqual((await request('/assets/skull.webp')).headers.etag, tag);
    assert.equal((await request('/', { headers: { 'If-None-Match': '*' } })).status, 200);
  });

  test('the page may be framed by itself only', async () => {
    for (const p of ['/', '/assets/logo.webp', '/missing']) {
      const r = await request(p);
      assert.equal(r.headers['content-security-policy'], "frame-ancestors 'self'", p);
      assert.equal(r.headers['x-frame-options'], 'DENY', p);
    }
    assert.equal((await request('/api/info')).headers['x-frame-options'], undefined);
  });
});
