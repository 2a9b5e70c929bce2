// Self-update of the installed copy from a stand-in web site: at start-up and
// on POST /api/update, and the table of downloads that must be refused (a
// forged or tampered manifest, a downgrade, the wrong kind of file).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fakeSite } from './fake-site.mjs';
import { binary, dataDir, request, tempHome, waitFor } from './harness.mjs';
import { manifest, restamp, testKey } from './release-fixture.mjs';

const MANIFEST = 'download/version-linux.json';
const program = fs.readFileSync(binary);
const newer = restamp(program, '1.4.4');
const { key, publicHex } = testKey();
const signed = (bytes, version = '1.4.4', file = 'cairnkeeper', k = key) => JSON.stringify(manifest(k, bytes, file, version));

let site;
before(async () => {
  site = await fakeSite();
});
after(() => site.close());

// A fresh installed copy in a home of its own.
function install() {
  const home = tempHome();
  const bin = path.join(home, '.local/bin/cairnkeeper');
  fs.mkdirSync(path.dirname(bin), { recursive: true });
  fs.writeFileSync(bin, program, { mode: 0o755 });
  const log = () => fs.readFileSync(path.join(dataDir(home), 'cairnkeeper.log'), 'utf8');
  return { home, bin, log };
}

// Starts the installed copy; PATH is empty so that no browser window opens.
function start({ home, bin }, args = []) {
  const proc = spawn(bin, args, {
    env: { HOME: home, PATH: path.dirname(bin), CK_SITE: site.base, CK_TEST_RELEASE_KEY: publicHex },
    stdio: 'ignore',
  });
  return new Promise((resolve) => proc.on('exit', (code) => resolve(code)));
}

const info = async () => JSON.parse((await request('/api/info')).body);
const quit = async () => {
  await request('/api/quit', { method: 'POST' }).catch(() => {});
  await waitFor(async () => !(await request('/api/ping').then(() => true, () => false)));
};
const update = async () => JSON.parse((await request('/api/update', { method: 'POST' })).body);

test('at start-up the installed copy swaps in a newer signed release and starts it', async () => {
  const c = install();
  site.files[MANIFEST] = signed(newer);
  site.files['download/cairnkeeper'] = newer;
  try {
    assert.equal(await start(c), 0);
    await waitFor(async () => (await info()).updatedFrom === '1.4.3', { timeout: 15000 });
    assert.ok(fs.readFileSync(c.bin).equals(newer));
    assert.ok(!fs.existsSync(c.bin + '.new'));
    assert.match(c.log(), /Cairnkeeper 1\.4\.4 starting/);
    assert.equal((c.log().match(/updating 1\.4\.3 -> 1\.4\.4/g) || []).length, 1, 'the new copy finds nothing newer');
    const req = site.requests.find((r) => r.path === 'download/cairnkeeper');
    assert.equal(req.query.get('v'), '1.4.4');
  } finally {
    await quit();
  }
});

test('POST /api/update answers the new version, the old copy stops and the new one reports updatedFrom', async () => {
  const c = install();
  site.files[MANIFEST] = 404;
  const exited = start(c, ['--no-window']);
  await waitFor(async () => (await request('/api/ping')).status === 200);
  try {
    site.files[MANIFEST] = signed(newer);
    assert.deepEqual(await update(), { app: '1.4.4', site: 'built-in' });
    assert.equal(await exited, 0);
    await waitFor(async () => (await info()).updatedFrom === '1.4.3', { timeout: 20000 });
    assert.ok(fs.readFileSync(c.bin).equals(newer));
    assert.match(c.log(), /shutting down: updating to 1\.4\.4/);
  } finally {
    await quit();
  }
});

test('a self-update records its version, so an older download defers to the newer installed copy', async () => {
  const c = install();
  fs.rmSync(c.bin);
  const entry = path.join(c.home, '.local/share/applications/cairnkeeper.desktop');
  const newest = restamp(program, '1.4.5');
  const download = (bytes) => {
    const file = path.join(c.home, 'Downloads/cairnkeeper');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes, { mode: 0o755 });
    return { home: c.home, bin: file };
  };
  site.files[MANIFEST] = signed(newest, '1.4.5');
  site.files['download/cairnkeeper'] = newest;
  try {
    // Installs 1.4.3, whose first start updates it to 1.4.5.
    assert.equal(await start(download(program)), 0);
    await waitFor(async () => (await info()).updatedFrom === '1.4.3', { timeout: 20000 });
    assert.match(fs.readFileSync(entry, 'utf8'), /^X-Cairnkeeper-Version=1\.4\.5$/m);
    await quit();

    site.files[MANIFEST] = 404;
    assert.equal(await start(download(restamp(program, '1.4.4'))), 0);
    await waitFor(async () => (await request('/api/ping')).status === 200);
    assert.ok(fs.readFileSync(c.bin).equals(newest), 'the newer program stays installed');
    assert.doesNotMatch(c.log(), /installed 1\.4\.4/);
    assert.match(fs.readFileSync(entry, 'utf8'), /^X-Cairnkeeper-Version=1\.4\.5$/m);
  } finally {
    await quit();
  }
});

test('two update requests at once: one update, and both answer the version it started', async () => {
  const c = install();
  site.files[MANIFEST] = 404;
  const exited = start(c, ['--no-window']);
  await waitFor(async () => (await request('/api/ping')).status === 200);
  try {
    site.files[MANIFEST] = signed(newer);
    // Slow enough that the second request arrives while the first downloads.
    site.files['download/cairnkeeper'] = (req, res) => setTimeout(() => res.end(newer), 1000);
    site.requests.length = 0;
    const answers = await Promise.all([update(), update()]);
    assert.deepEqual(answers, [{ app: '1.4.4', site: 'built-in' }, { app: '1.4.4', site: 'built-in' }]);
    assert.equal(await exited, 0);
    await waitFor(async () => (await info()).updatedFrom === '1.4.3', { timeout: 20000 });
    assert.equal((c.log().match(/updating 1\.4\.3 -> 1\.4\.4/g) || []).length, 1);
    assert.equal(site.requests.filter((r) => r.path === 'download/cairnkeeper').length, 1);
    assert.ok(fs.readFileSync(c.bin).equals(newer));
  } finally {
    await quit();
  }
});

describe('refused updates leave the running copy as it was', () => {
  const c = install();
  const elf = (size) => Buffer.concat([Buffer.from('\x7fELF', 'latin1'), Buffer.alloc(size - 4, 1)]);
  const other = testKey().key;
  const withField = (json, field, value) => JSON.stringify({ ...JSON.parse(json), [field]: value });
  const cases = [
    { name: 'the site cannot be reached', manifest: (req, res) => res.socket.destroy(), log: 'update check skipped: ' },
    { name: 'no manifest', manifest: 404 },
    { name: 'a manifest that is not JSON', manifest: 'version 9' },
    { name: 'the running version', manifest: signed(program, '1.4.3') },
    { name: 'an older version, properly signed', manifest: signed(restamp(program, '1.4.2'), '1.4.2'), file: restamp(program, '1.4.2') },
    { name: 'a file in a folder', manifest: signed(newer, '1.4.4', 'sub/cairnkeeper') },
    { name: 'two dots in the file name', manifest: signed(newer, '1.4.4', '..cairnkeeper') },
    { name: 'signed by another key', manifest: signed(newer, '1.4.4', 'cairnkeeper', other), log: 'update rejected (manifest not signed' },
    { name: 'no signature', manifest: withField(signed(newer), 'sig', ''), log: 'update rejected (manifest not signed' },
    { name: 'the version raised after signing', manifest: withField(signed(newer), 'version', '1.4.5'), log: 'update rejected (manifest not signed' },
    { name: 'the digest replaced after signing', manifest: withField(signed(newer), 'sha256', 'ab'.repeat(32)), log: 'update rejected (manifest not signed' },
    { name: 'the file replaced after signing', manifest: signed(newer), file: restamp(program, '1.4.9'), log: 'update rejected (download incomplete' },
    { name: 'a Windows program, properly signed', manifest: signed(Buffer.concat([Buffer.from('MZ'), newer])), file: Buffer.concat([Buffer.from('MZ'), newer]), log: 'update rejected (download incomplete' },
    { name: 'a short file, properly signed', manifest: signed(elf(512 * 1024)), file: elf(512 * 1024), log: 'update rejected (download incomplete' },
    { name: 'the file missing', manifest: signed(newer), file: 404, log: 'update rejected (download incomplete' },
    { name: 'the download cut off', manifest: signed(newer), file: (req, res) => { res.writeHead(200, { 'Content-Length': newer.length }); res.write(newer.subarray(0, 2 << 20)); setTimeout(() => res.socket.destroy(), 100); }, log: 'update download failed: ' },
  ];

  before(async () => {
    fs.writeFileSync(c.bin + '.old', 'left from an earlier update');
    site.files[MANIFEST] = 404;
    start(c, ['--no-window']);
    await waitFor(async () => (await request('/api/ping')).status === 200);
  });
  after(quit);

  for (const k of cases) {
    test(k.name, async () => {
      site.files[MANIFEST] = k.manifest;
      site.files['download/cairnkeeper'] = k.file ?? newer;
      site.requests.length = 0;
      const logged = c.log().length;
      assert.deepEqual(await update(), { app: '', site: 'built-in' });
      const lines = c.log().slice(logged).split('\n').filter((l) => /update (check|download|rejected|write|swap)/.test(l));
      if (k.log) {
        assert.equal(lines.length, 1, lines.join('\n'));
        assert.ok(lines[0].includes(k.log), lines[0]);
      } else {
        assert.deepEqual(lines, []);
        assert.ok(!site.requests.some((r) => r.path.startsWith('download/') && r.path !== MANIFEST), 'nothing downloaded');
      }
      assert.ok(fs.readFileSync(c.bin).equals(program));
      assert.ok(!fs.existsSync(c.bin + '.new') && !fs.existsSync(c.bin + '.old'));
      assert.equal((await info()).version, '1.4.3');
    });
  }
});
