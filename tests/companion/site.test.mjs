// Serving the page (built-in or downloaded, file by file) and refreshing the
// downloaded copy from the project's web site beside the server at start,
// only as its signed manifest site.json allows and within one time budget.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fakeSite } from './fake-site.mjs';
import { request, root, startCompanion, tempHome, waitFor } from './harness.mjs';
import { siteManifest, testKey } from './release-fixture.mjs';

const siteOut = process.env.CK_SITE_OUT || path.join(root, 'build/site');
const builtIn = fs.readFileSync(path.join(siteOut, 'index.html'));
const PAGE = '<!doctype html><title>Cairnkeeper</title><img src="assets/logo.webp"><img src="assets/sub/a.png">' +
  '<link href="assets/logo.webp"><a href="assets/../up.png">';
const { key, publicHex } = testKey();

// The files of a page with their signed manifest beside them.
const signed = (files, version = '1.4.3', k = key) => ({ ...files, 'site.json': JSON.stringify(siteManifest(k, files, version)) });

// The refresh's one line at its end.
const REFRESHED = /site update/;

// Starts a companion that refreshes its page from `site`; `before` may
// prepare the data folder first. Unless `refreshing`, returns once the
// refresh has ended.
async function startWith(site, { home = tempHome(), before, refreshing = false } = {}) {
  before?.(path.join(home, '.local/share/Cairnkeeper'));
  const c = await startCompanion({ home, env: { CK_SITE: site.base, CK_NO_UPDATE: '', CK_TEST_RELEASE_KEY: publicHex } });
  if (!refreshing) await waitFor(() => REFRESHED.test(c.log()));
  return c;
}

function siteFolder(c) {
  const dir = path.join(c.dataDir, 'site');
  const list = (d, pre = '') => fs.readdirSync(d, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? list(path.join(d, e.name), pre + e.name + '/') : [pre + e.name])).sort();
  return fs.existsSync(dir) ? list(dir) : null;
}

// A copy downloaded on an earlier run, as `signed` files.
const seed = (files) => (dataDir) => {
  fs.mkdirSync(path.join(dataDir, 'site/assets'), { recursive: true });
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dataDir, 'site', name), bytes);
};
const OLD = { 'index.html': 'old Cairnkeeper page', 'assets/logo.webp': 'old logo' };
const seedCopy = seed(signed(OLD));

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
    const site = await fakeSite(signed({ 'index.html': PAGE, 'assets/logo.webp': 'LOGO', 'assets/sub/a.png': 'PNG' }));
    const c = await startWith(site, { before: seedCopy });
    try {
      assert.match(c.log(), /site updated \(2 assets\)/);
      assert.deepEqual(site.requests.map((r) => r.path), ['site.json', 'index.html', 'assets/logo.webp', 'assets/sub/a.png']);
      for (const r of site.requests) {
        assert.equal(r.query.get('app'), '1.4.3');
        assert.match(r.query.get('t'), /^\d{10}$/);
      }
      assert.deepEqual(siteFolder(c), ['assets/logo.webp', 'assets/sub/a.png', 'index.html', 'site.json']);
      assert.ok(!fs.existsSync(path.join(c.dataDir, 'site.new')) && !fs.existsSync(path.join(c.dataDir, 'site.old')));
      assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'downloaded');

      assert.equal((await request('/')).body, PAGE);
      const logo = await request('/assets/logo.webp');
      assert.equal(logo.headers['content-type'], 'image/webp');
      assert.equal(logo.body, 'LOGO');
      assert.equal((await request('/assets/logo.webp', { headers: { 'If-None-Match': logo.headers.etag } })).status, 304);
      assert.equal((await request('/assets/sub/a.png')).headers['content-type'], 'image/png');

      // A file the download lacks comes from the built-in copy.
      fs.rmSync(path.join(c.dataDir, 'site/index.html'));
      assert.ok((await request('/', { raw: true })).buf.equals(builtIn));
    } finally {
      await c.stop();
      await site.close();
    }
  });

  test('every asset the real page names, its fonts among them, is built in with its type and signed by the release', async () => {
    const names = [...new Set(builtIn.toString().match(/assets\/[A-Za-z0-9_./-]+\.(?:webp|png|jpe?g|gif|svg|ico|css|js|json|woff2?)/g))];
    assert.ok(names.filter((n) => n.endsWith('.woff2')).length >= 5, names.join(' '));
    const c = await startCompanion();
    try {
      for (const n of names) {
        const r = await request('/' + n, { raw: true });
        assert.equal(r.status, 200, n);
        assert.notEqual(r.headers['content-type'], 'application/octet-stream', n);
        assert.ok(r.buf.equals(fs.readFileSync(path.join(siteOut, n))), n);
      }
    } finally {
      await c.stop();
    }
    // The release's manifest of the built folder, as tools/release.sh makes
    // it: a companion refreshing from it takes the page with every asset.
    const keyFile = path.join(tempHome(), 'key.pem');
    fs.writeFileSync(keyFile, key.export({ type: 'sec1', format: 'pem' }));
    const files = Object.fromEntries(['index.html', ...names].map((n) => [n, fs.readFileSync(path.join(siteOut, n))]));
    files['site.json'] = execFileSync(process.execPath, [path.join(root, 'tools/sign-release.mjs'), '--site', keyFile, siteOut, '1.4.3']);
    const site = await fakeSite(files);
    const fresh = await startWith(site);
    try {
      assert.match(fresh.log(), new RegExp(`site updated \\(${names.length} assets\\)`));
      assert.deepEqual(siteFolder(fresh), [...names, 'index.html', 'site.json'].sort());
    } finally {
      await fresh.stop();
      await site.close();
    }
  });

  test('a failed, foreign, unsigned, older or mismatched download is refused and the copy in use stays', async () => {
    const page = { 'index.html': PAGE, 'assets/logo.webp': 'LOGO', 'assets/sub/a.png': 'PNG' };
    const edit = (files, name, value) => ({ ...files, [name]: value });
    const editManifest = (files, change) => edit(files, 'site.json', JSON.stringify(change(JSON.parse(files['site.json']))));
    const skipped = (why) => new RegExp(`site update skipped: ${why}$`, 'm');
    const incomplete = (why) => new RegExp(`site update incomplete \\(${why}\\), keeping the previous copy$`, 'm');
    const cases = [
      ['the page fails', edit(signed(page), 'index.html', 503), skipped('index\\.html: HTTP 503')],
      ['a captive portal', edit(signed(page), 'index.html', '<title>Hotel Wi-Fi login</title>'), skipped('index\\.html: not a Cairnkeeper page')],
      ['no manifest: an unsigned page', { ...page, 'site.json': 404 }, skipped('site\\.json: HTTP 404')],
      ['a manifest that is not JSON', { ...page, 'site.json': 'Cairnkeeper' }, skipped('site\\.json: not a JSON object')],
      ['a manifest past 64 KiB, refused unread', editManifest(signed(page), (m) => ({ ...m, pad: 'x'.repeat(64 * 1024) })),
        skipped('site\\.json: larger than 64 KiB')],
      ['a file name stepping out', editManifest(signed(page), (m) => ({ ...m, files: [...m.files, { name: '../x', sha256: 'ab'.repeat(32) }] })),
        skipped('site\\.json: a file with a bad name or digest')],
      ['signed by another key', signed(page, '1.4.3', testKey().key), skipped('site\\.json: not signed by the release key')],
      ['no signature', editManifest(signed(page), (m) => ({ ...m, sig: '' })), skipped('site\\.json: not signed by the release key')],
      ['the version raised after signing', editManifest(signed(page, '1.4.3'), (m) => ({ ...m, version: '1.4.9' })),
        skipped('site\\.json: not signed by the release key')],
      ['older than the program', signed(page, '1.4.2'), skipped('site\\.json: version 1\\.4\\.2 is older than 1\\.4\\.3')],
      ['older than the copy in use', signed(page, '1.4.4'), skipped('site\\.json: version 1\\.4\\.4 is older than 1\\.4\\.5'), seed(signed(OLD, '1.4.5'))],
      ['the page replaced after signing', edit(signed(page), 'index.html', PAGE + '<script>steal()</script>'), skipped('index\\.html: checksum mismatch')],
      ['an asset replaced after signing', edit(signed(page), 'assets/logo.webp', 'EVIL'), incomplete('assets/logo\\.webp: checksum mismatch')],
      ['an asset the manifest lacks', { ...signed({ 'index.html': PAGE, 'assets/logo.webp': 'LOGO' }), 'assets/sub/a.png': 'PNG' },
        incomplete('assets/sub/a\\.png: not in site\\.json')],
      ['an asset missing', edit(signed(page), 'assets/sub/a.png', 404), incomplete('assets/sub/a\\.png: HTTP 404')],
    ];
    for (const [name, files, line, before = seedCopy] of cases) {
      const site = await fakeSite(files);
      const c = await startWith(site, { before });
      try {
        assert.match(c.log(), line, name);
        assert.doesNotMatch(c.log(), /site updated/, name);
        assert.deepEqual(siteFolder(c), ['assets/logo.webp', 'index.html', 'site.json'], name);
        assert.ok(!fs.existsSync(path.join(c.dataDir, 'site.new')), name);
        assert.equal((await request('/')).body, 'old Cairnkeeper page', name);
        assert.equal((await request('/assets/logo.webp')).body, 'old logo', name);
        assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'downloaded', name);
      } finally {
        await c.stop();
        await site.close();
      }
    }
  });

  test('a copy in use is served only with its signed manifest, not older than the program', async () => {
    const cases = [
      ['unsigned, from before pages were signed', seed(OLD), /site copy not used: /],
      ['signed by another key', seed(signed(OLD, '1.4.3', testKey().key)), /site copy not used: site\.json: not signed by the release key$/m],
      ['older than the program', seed(signed(OLD, '1.4.2')), /site copy not used: site\.json: version 1\.4\.2 is older than 1\.4\.3$/m],
    ];
    const site = await fakeSite();
    await site.close();
    for (const [name, before, line] of cases) {
      const c = await startWith(site, { before });
      try {
        assert.match(c.log(), line, name);
        assert.ok((await request('/', { raw: true })).buf.equals(builtIn), name);
        assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'built-in', name);
      } finally {
        await c.stop();
      }
    }
  });

  test('offline without an earlier copy: the built-in page', async () => {
    const site = await fakeSite();
    await site.close();
    const c = await startWith(site);
    try {
      assert.match(c.log(), /site update skipped: Get "http:\/\/127\.0\.0\.1:\d+\/site\.json\?app=1\.4\.3&t=\d+": /);
      assert.equal(siteFolder(c), null);
      assert.ok((await request('/', { raw: true })).buf.equals(builtIn));
      assert.equal(JSON.parse((await request('/api/info')).body).siteFrom, 'built-in');
    } finally {
      await c.stop();
    }
  });

  // A valid release sent slowly held the start 4 s per file, and the reload
  // button's refresh 8 s per file.
  test('a release sent slowly: the copy in use is served at once, and the refresh has one budget in all', async () => {
    const page = { 'index.html': PAGE, 'assets/logo.webp': 'LOGO', 'assets/sub/a.png': 'PNG' };
    const files = signed(page);
    // Each file in ten pieces, 450 ms apart: 4 s a file, 13.5 s for the three.
    let open = 0;
    const slowly = (bytes) => (req, res) => {
      open++;
      res.writeHead(200, { 'Content-Length': Buffer.byteLength(bytes) });
      const buf = Buffer.from(bytes);
      let i = 0;
      const t = setInterval(() => {
        res.write(buf.subarray(Math.floor((i * buf.length) / 10), Math.floor(((i + 1) * buf.length) / 10)));
        if (++i === 10) { clearInterval(t); res.end(); open--; }
      }, 450);
      res.on('close', () => { if (i < 10) { clearInterval(t); open--; } });
    };
    const site = await fakeSite({ ...files, ...Object.fromEntries(Object.entries(page).map(([k, v]) => [k, slowly(v)])) });
    const c = await startWith(site, { before: seedCopy, refreshing: true });
    try {
      assert.equal((await request('/')).body, 'old Cairnkeeper page');
      assert.ok(open > 0 || !REFRESHED.test(c.log()), 'the page was answered only after the refresh');
      await waitFor(() => REFRESHED.test(c.log()), { timeout: 40000 });
      // The reload button's refresh: 8 s for everything, so three slow files don't fit.
      fs.rmSync(path.join(c.dataDir, 'site'), { recursive: true });
      const logged = c.log().length;
      assert.equal((await request('/api/update', { method: 'POST' })).status, 200);
      assert.equal(siteFolder(c), null);
      assert.match(c.log().slice(logged), /site update incomplete \(.*assets\/.*\), keeping the previous copy$/m);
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
