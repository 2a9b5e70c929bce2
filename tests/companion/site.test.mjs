// Serving the page (built-in or downloaded, file by file) and refreshing the
// downloaded copy from the project's web site at start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fakeSite } from './fake-site.mjs';
import { request, root, startCompanion, tempHome } from './harness.mjs';

const builtIn = fs.readFileSync(path.join(process.env.CK_SITE_OUT || path.join(root, 'build/site'), 'index.html'));
const PAGE = '<!doctype html><title>Cairnkeeper</title><img src="assets/logo.webp"><img src="assets/sub/a.png">' +
  '<link href="assets/logo.webp"><a href="assets/../up.png">';

// Starts a companion that refreshes its page from `site` and stops it again;
// `before` may prepare the data folder first.
async function startWith(site, { home = tempHome(), before } = {}) {
  before?.(path.join(home, '.local/share/Cairnkeeper'));
  return startCompanion({ home, env: { CK_SITE: site.base, CK_NO_UPDATE: '' } });
}

function siteFolder(c) {
  const dir = path.join(c.dataDir, 'site');
  const list = (d, pre = '') => fs.readdirSync(d, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? list(path.join(d, e.name), pre + e.name + '/') : [pre + e.name])).sort();
  return fs.existsSync(dir) ? list(dir) : null;
}

const seedCopy = (dataDir) => {
  fs.mkdirSync(path.join(dataDir, 'site/assets'), { recursive: true });
  fs.writeFileSync(path.join(dataDir, 'site/index.html'), 'old Cairnkeeper page');
  fs.writeFileSync(path.join(dataDir, 'site/assets/logo.webp'), 'old logo');
};

describe('page serving', () => {
  test('built-in page, content types and names that stay refused', async () => {
    const c = await startCompanion();
    try {
      const page = await request('/', { raw: true });
      assert.equal(page.status, 200);
      assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(page.headers['cache-control'], 'no-store');
      assert.ok(page.buf.equals(builtIn));
      assert.ok((await request('/index.html', { raw: true })).buf.equals(builtIn));
      for (const p of ['/assets', '/assets/', '/a..b.html', '/nothing.html', '/api/nothing']) {
        const r = await request(p);
        assert.equal(r.status, 404, p);
        assert.equal(r.body, '404 page not found\n', p);
      }
      const up = await request('/assets/../index.html');
      assert.equal(up.status, 301);
      assert.equal(up.headers.location, '/index.html');
    } finally {
      await c.stop();
    }
  });

  test('a successful refresh downloads each asset once and serves the copy file by file', async () => {
    const site = await fakeSite({ 'index.html': PAGE, 'assets/logo.webp': 'LOGO', 'assets/sub/a.png': 'PNG' });
    const c = await startWith(site, { before: seedCopy });
    try {
      assert.match(c.log(), /site updated \(2 assets\)/);
      assert.deepEqual(site.requests.map((r) => r.path), ['index.html', 'assets/logo.webp', 'assets/sub/a.png']);
      for (const r of site.requests) {
        assert.equal(r.query.get('app'), '1.4.3');
        assert.match(r.query.get('t'), /^\d{10}$/);
      }
      assert.deepEqual(siteFolder(c), ['assets/logo.webp', 'assets/sub/a.png', 'index.html']);
      assert.ok(!fs.existsSync(path.join(c.dataDir, 'site.new')) && !fs.existsSync(path.join(c.dataDir, 'site.old')));
      assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'downloaded');

      assert.equal((await request('/')).body, PAGE);
      const logo = await request('/assets/logo.webp');
      assert.equal(logo.headers['content-type'], 'image/webp');
      assert.equal(logo.body, 'LOGO');
      assert.equal((await request('/assets/sub/a.png')).headers['content-type'], 'image/png');

      // A file the download lacks comes from the built-in copy.
      fs.rmSync(path.join(c.dataDir, 'site/index.html'));
      assert.ok((await request('/', { raw: true })).buf.equals(builtIn));
    } finally {
      await c.stop();
      await site.close();
    }
  });

  test('a failed or foreign page skips the refresh and keeps an earlier copy in use', async () => {
    const cases = [
      [{ 'index.html': 503 }, /site update skipped: index\.html: HTTP 503$/m],
      [{ 'index.html': '<title>Hotel Wi-Fi login</title>' }, /site update skipped: index\.html: not a Cairnkeeper page$/m],
    ];
    for (const [files, line] of cases) {
      const site = await fakeSite(files);
      const c = await startWith(site, { before: seedCopy });
      try {
        assert.match(c.log(), line);
        assert.deepEqual(site.requests.map((r) => r.path), ['index.html']);
        assert.equal((await request('/')).body, 'old Cairnkeeper page');
        assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'downloaded');
      } finally {
        await c.stop();
        await site.close();
      }
    }
  });

  test('offline without an earlier copy: the built-in page', async () => {
    const site = await fakeSite();
    await site.close();
    const c = await startWith(site);
    try {
      assert.match(c.log(), /site update skipped: Get "http:\/\/127\.0\.0\.1:\d+\/index\.html\?app=1\.4\.3&t=\d+": /);
      assert.equal(siteFolder(c), null);
      assert.ok((await request('/', { raw: true })).buf.equals(builtIn));
      assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'built-in');
    } finally {
      await c.stop();
    }
  });

  test('a missing asset leaves the previous copy whole and no staging folder', async () => {
    const site = await fakeSite({ 'index.html': PAGE, 'assets/logo.webp': 'LOGO' });
    const c = await startWith(site, { before: seedCopy });
    try {
      assert.match(c.log(), /site update incomplete \(assets\/sub\/a\.png: HTTP 404\), keeping the previous copy$/m);
      assert.deepEqual(siteFolder(c), ['assets/logo.webp', 'index.html']);
      assert.ok(!fs.existsSync(path.join(c.dataDir, 'site.new')));
      assert.equal((await request('/assets/logo.webp')).body, 'old logo');
    } finally {
      await c.stop();
      await site.close();
    }
  });

  test('a quiet start with CK_NO_UPDATE serves the built-in page even over a downloaded copy', async () => {
    const site = await fakeSite({ 'index.html': PAGE });
    const home = tempHome();
    seedCopy(path.join(home, '.local/share/Cairnkeeper'));
    const c = await startCompanion({ home, env: { CK_SITE: site.base } });
    try {
      assert.equal(site.requests.length, 0);
      assert.ok((await request('/', { raw: true })).buf.equals(builtIn));
    } finally {
      await c.stop();
      await site.close();
    }
  });
});
