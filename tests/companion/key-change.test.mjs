// Replacing the release key: a copy holding the old key takes a release
// signed with the new one only through a key change signed by the old key,
// keeps the new key across restarts, and from then on refuses the old one.
// Shown through the page refresh; the program update asks the same check.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { keyChange } from '../../tools/sign-release.mjs';
import { fakeSite } from './fake-site.mjs';
import { dataDir, request, startCompanion, tempHome, waitFor } from './harness.mjs';
import { siteManifest, testKey } from './release-fixture.mjs';

const oldKey = testKey(), newKey = testKey(), otherKey = testKey();
const page = (text) => ({ 'index.html': `<!doctype html><title>Cairnkeeper</title>${text}` });
const signed = (files, version, k, keyChanges) =>
  ({ ...files, 'site.json': JSON.stringify({ ...siteManifest(k.key, files, version), ...(keyChanges && { keyChanges }) }) });

// One start of a companion holding the old key in `home` against `files`;
// gives what this start logged and the page it serves once the refresh beside
// it has ended (an earlier start in the same home logged its own refresh).
async function startAgainst(home, files) {
  const logFile = path.join(dataDir(home), 'cairnkeeper.log');
  const earlier = fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8').length : 0;
  const site = await fakeSite(files);
  const c = await startCompanion({ home, env: { CK_SITE: site.base, CK_NO_UPDATE: '', CK_TEST_RELEASE_KEY: oldKey.publicHex } });
  const log = () => c.log().slice(earlier);
  try {
    await waitFor(() => /site update/.test(log()));
    return { log: log(), served: (await request('/')).body, kept: path.join(c.dataDir, 'release-keys') };
  } finally {
    await c.stop();
    await site.close();
  }
}

test('a key change signed by the old key is taken once and kept; the old key is refused after it', async () => {
  const home = tempHome();
  const change = keyChange(oldKey.key, newKey.key);
  const first = await startAgainst(home, signed(page('one'), '1.4.4', newKey, [change]));
  assert.match(first.log, /release key changed: /);
  assert.match(first.log, /site updated/);
  assert.match(first.served, /one$/);
  assert.equal(fs.readFileSync(first.kept, 'utf8'), `${change.from} ${change.to} ${change.sig}\n`);

  // The next start holds the new key: a release signed with it needs no change any more,
  const second = await startAgainst(home, signed(page('two'), '1.4.5', newKey));
  assert.match(second.log, /release key: [0-9a-f]{16}…, changed from the built-in one/);
  assert.match(second.served, /two$/);
  // and one signed with the old key, even carrying the change again, is refused.
  const third = await startAgainst(home, signed(page('three'), '1.4.6', oldKey, [change]));
  assert.match(third.log, /site update skipped: site\.json: not signed by the release key$/m);
  assert.match(third.served, /two$/);
});

test('a key change the old key did not sign, or from another key, changes nothing', async () => {
  const forged = { ...keyChange(otherKey.key, newKey.key), from: oldKey.publicHex };
  const cases = [
    ['signed by another key', [forged]],
    ['from another key', [keyChange(otherKey.key, newKey.key)]],
    ['not a list', { from: oldKey.publicHex }],
  ];
  for (const [name, keyChanges] of cases) {
    const r = await startAgainst(tempHome(), signed(page('new'), '1.4.4', newKey, keyChanges));
    assert.match(r.log, /site update skipped: site\.json: not signed by the release key$/m, name);
    assert.doesNotMatch(r.log, /release key changed/, name);
    assert.ok(!fs.existsSync(r.kept), name);
  }
});
