// The quick form of tools/check-release.sh: the page and the download page
// come out byte for byte the same from two folders, and a release signed with
// a throwaway key checks out, while a changed byte in any file is refused.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { root } from '../companion/harness.mjs';
import { keyChange, signRelease } from '../../tools/sign-release.mjs';
import { verifyRelease } from '../../tools/verify-release.mjs';
import { fakeRelease, tempDir, version } from './fake-release.mjs';

const files = (dir) => fs.readdirSync(dir, { recursive: true }).filter((f) => fs.statSync(path.join(dir, f)).isFile()).sort();
function assertSameTree(a, b) {
  assert.deepEqual(files(a), files(b));
  for (const f of files(a)) assert.ok(fs.readFileSync(path.join(a, f)).equals(fs.readFileSync(path.join(b, f))), `${f} differs`);
}
const newKey = () => crypto.generateKeyPairSync('ec', { namedCurve: 'prime256v1' }).privateKey;
const publicPem = (key) => crypto.createPublicKey(key).export({ type: 'spki', format: 'pem' });

test('the page and the download page are the same bytes when built in two folders', async () => {
  const outs = [];
  for (const where of ['one', 'two/deeper']) {
    const dir = tempDir('ck-release-');
    const src = path.join(dir, where, 'site/src');
    fs.cpSync(path.join(root, 'site/src'), src, { recursive: true });
    execFileSync(process.execPath, [path.join(root, 'tools/build-page.mjs'), src, path.join(dir, 'index.html')]);
    await fakeRelease(path.join(dir, 'site'));
    outs.push(dir);
  }
  assert.ok(fs.readFileSync(path.join(outs[0], 'index.html')).equals(fs.readFileSync(path.join(outs[1], 'index.html'))));
  assertSameTree(path.join(outs[0], 'site'), path.join(outs[1], 'site'));
  for (const dir of outs) fs.rmSync(dir, { recursive: true });
});

test('a release signed with a throwaway key checks, and a changed byte in any file is refused', async () => {
  const key = newKey();
  const site = await fakeRelease(tempDir('ck-release-'), key);
  const dl = path.join(site, 'download');
  const sh = (cmd, ...args) => spawnSync(cmd, args, { cwd: dl, encoding: 'utf8' });
  assert.deepEqual(verifyRelease(site, publicPem(key)).bad, []);
  assert.equal(sh('sh', 'verify.sh').status, 0);
  assert.equal(sh('sha256sum', '-c', 'SHA256SUMS').status, 0);
  assert.equal(sh('openssl', 'dgst', '-sha256', '-verify', 'cairnkeeper-release.pem', '-signature', 'SHA256SUMS.sig', 'SHA256SUMS').stdout,
    'Verified OK\n');
  // Another key: no signature checks.
  assert.deepEqual(verifyRelease(site, publicPem(newKey())).bad.filter((b) => /signature|another key/.test(b)).length, 5);

  // Each changed file, and what the check says of it.
  const cases = [
    ['download/cairnkeeper', ['download/cairnkeeper matches download/version-linux.json: another SHA-256',
      'download/cairnkeeper matches SHA256SUMS: another SHA-256']],
    ['download/Cairnkeeper.exe', ['download/Cairnkeeper.exe matches download/version.json: another SHA-256',
      'download/Cairnkeeper.exe matches SHA256SUMS: another SHA-256']],
    ['download/SHA256SUMS', ['download/SHA256SUMS.sig signs SHA256SUMS: bad signature']],
    ['index.html', ['index.html matches site.json: another SHA-256']],
    ['assets/logo.webp', ['assets/logo.webp matches site.json: another SHA-256']],
  ];
  for (const [file, expected] of cases) {
    const target = path.join(site, file);
    const bytes = fs.readFileSync(target);
    const changed = Buffer.from(bytes);
    changed[changed.length >> 1] ^= 1;
    fs.writeFileSync(target, changed);
    const { bad } = verifyRelease(site, publicPem(key));
    for (const e of expected) assert.ok(bad.includes(e), `${file}: ${bad.join('; ')}`);
    if (file.startsWith('download/')) {
      assert.notEqual(sh('sha256sum', '-c', 'SHA256SUMS').status, 0, file);
      assert.notEqual(sh('sh', 'verify.sh').status, 0, file);
    }
    fs.writeFileSync(target, bytes);
  }
  assert.deepEqual(verifyRelease(site, publicPem(key)).bad, []);
  fs.rmSync(site, { recursive: true });
});

test('a release after a key change carries the change, and the check follows it to the key that signed', async () => {
  const [oldKey, key] = [newKey(), newKey()];
  const site = await fakeRelease(tempDir('ck-release-'));
  signRelease(key, site, version, [keyChange(oldKey, key)]);
  const { good, bad } = verifyRelease(site, publicPem(key));
  assert.deepEqual(bad, []);
  assert.equal(good.filter((g) => /key change .* is signed$/.test(g)).length, 3);
  // A change that doesn't lead to the key that signed is reported.
  signRelease(key, site, version, [keyChange(oldKey, newKey())]);
  assert.equal(verifyRelease(site, publicPem(key)).bad.filter((b) => b.endsWith('the key changes end at the release key: they end elsewhere')).length, 3);
  fs.rmSync(site, { recursive: true });
});

test('a release stops when the programs would carry two versions', () => {
  const check = (src) => spawnSync('bash', [path.join(root, 'tools/check-version.sh'), src], { encoding: 'utf8' });
  assert.equal(check(root).stdout, `${version}\n`);
  const src = tempDir('ck-version-');
  fs.cpSync(path.join(root, 'companion'), path.join(src, 'companion'), { recursive: true });
  fs.writeFileSync(path.join(src, 'CMakeLists.txt'), 'project(Cairnkeeper VERSION 9.9.9 LANGUAGES CXX)\n');
  assert.match(check(src).stderr, /CMakeLists\.txt says 9\.9\.9, but kVersion or cairnkeeper\.rc says otherwise/);
  fs.rmSync(src, { recursive: true });
});
