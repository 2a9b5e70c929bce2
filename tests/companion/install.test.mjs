// Installation for the current user on Linux with a fake HOME whose path holds
// a space and an apostrophe: the program, its desktop entry and icon, the
// hand-over to the installed copy, the autostart entry, and removal.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fakeSite } from './fake-site.mjs';
import { binary, dataDir, request, tempHome, waitFor } from './harness.mjs';
import { restamp } from './release-fixture.mjs';

const home = tempHome("ck home's-");
const bin = path.join(home, '.local/bin/cairnkeeper');
const menuEntry = path.join(home, '.local/share/applications/cairnkeeper.desktop');
const icon = path.join(home, '.local/share/icons/hicolor/256x256/apps/cairnkeeper.png');
const autostart = path.join(home, '.config/autostart/cairnkeeper.desktop');
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-download-'));
let site;

// Runs a copy of the program the way a player does: no arguments, no
// browser to be found (PATH is empty), the page refresh and the update check
// against a stand-in site that has neither. Resolves to its exit status.
function run(program, args = []) {
  const proc = spawn(program, args, {
    env: { HOME: home, PATH: downloads, CK_SITE: site.base },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve) => proc.on('exit', (code) => resolve(code)));
}

function download(name, bytes) {
  const file = path.join(downloads, name);
  fs.writeFileSync(file, bytes, { mode: 0o755 });
  return file;
}

const serving = async () => (await request('/api/ping')).status === 200;
const stopped = async () => !(await serving().catch(() => false));
const info = async () => JSON.parse((await request('/api/info')).body);
const log = () => fs.readFileSync(path.join(dataDir(home), 'cairnkeeper.log'), 'utf8');

function validEntry(file) {
  const r = spawnSync('desktop-file-validate', [file], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  assert.equal(r.stdout + r.stderr, '', 'no warnings');
}

// The file names under a folder, recursively.
const files = (dir) => fs.readdirSync(dir, { recursive: true }).filter((f) => !fs.statSync(path.join(dir, f)).isDirectory()).sort();

before(async () => {
  site = await fakeSite();
});
after(async () => {
  await request('/api/quit', { method: 'POST' }).catch(() => {});
  await site.close();
});

test('a downloaded copy installs itself, registers with the desktop and hands over', async () => {
  const program = fs.readFileSync(binary);
  assert.equal(await run(download('cairnkeeper', program)), 0);
  await waitFor(serving);

  assert.ok(fs.readFileSync(bin).equals(program));
  assert.equal(fs.statSync(bin).mode & 0o777, 0o755);
  validEntry(menuEntry);
  const entry = fs.readFileSync(menuEntry, 'utf8');
  assert.match(entry, /^Name=Cairnkeeper$/m);
  assert.match(entry, /^X-Cairnkeeper-Version=1\.4\.3$/m);
  // Quoted as one argument; the apostrophe needs no escape inside quotes.
  assert.ok(entry.includes(`\nExec="${bin}"\n`), entry);
  assert.ok(fs.readFileSync(icon).subarray(0, 8).equals(Buffer.from('\x89PNG\r\n\x1a\n', 'latin1')));
  assert.match(log(), new RegExp(`installed 1\\.4\\.3 to ${bin.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
  const i = await info();
  assert.equal(i.os, 'linux');
  assert.equal(i.autostart, false);
  assert.ok(!fs.existsSync(autostart), 'autostart stays off until asked for');
});

test('/api/autostart writes and removes the log-in entry', async () => {
  const set = (body) => request('/api/autostart', { method: 'POST', body });
  assert.deepEqual(JSON.parse((await request('/api/autostart')).body), { on: false });

  const on = await set('{"on":true}');
  assert.equal(on.body, '{"on":true}\n');
  validEntry(autostart);
  assert.ok(fs.readFileSync(autostart, 'utf8').includes(`\nExec="${bin}"\n`));
  assert.equal((await info()).autostart, true);
  assert.deepEqual(JSON.parse((await request('/api/autostart')).body), { on: true }, 'a GET changes nothing');

  for (const bad of ['not json', '{"on":"yes"}', '{}', '[true]']) {
    const r = await set(bad);
    assert.equal(r.status, 400, bad);
    assert.equal(r.body, 'bad request\n');
  }
  assert.ok(fs.existsSync(autostart));

  assert.equal((await set('{"on":false}')).body, '{"on":false}\n');
  assert.ok(!fs.existsSync(autostart));
  assert.equal((await set('{"on":false}')).body, '{"on":false}\n', 'switching off twice is no error');
});

test('a download of the installed version hands over without copying', async () => {
  const before = fs.statSync(bin).mtimeMs;
  const installs = (log().match(/installed /g) || []).length;
  assert.equal(await run(path.join(downloads, 'cairnkeeper')), 0);
  // The installed copy it started found the port taken and ended.
  await waitFor(() => /port busy/.test(log()));
  assert.equal(fs.statSync(bin).mtimeMs, before);
  assert.equal((log().match(/installed /g) || []).length, installs);
  assert.ok(await serving());
});

test('a newer download asks the running copy to quit, replaces it and keeps autostart on the installed copy', async () => {
  fs.mkdirSync(path.dirname(autostart), { recursive: true });
  fs.writeFileSync(autostart, '[Desktop Entry]\nType=Application\nName=Cairnkeeper\nExec=/somewhere/else/cairnkeeper\n');
  const newer = restamp(fs.readFileSync(binary), '1.4.4');
  assert.equal(await run(download('cairnkeeper-new', newer)), 0);
  // The restamped program's log names its version; /api/info keeps the
  // compiler's inlined copy of the original text.
  await waitFor(() => /installed 1\.4\.4 [^]*Cairnkeeper 1\.4\.4 starting[^]*serving on/.test(log()), { timeout: 15000 });
  await waitFor(serving);

  assert.match(log(), /shutting down: asked to quit/);
  assert.ok(fs.readFileSync(bin).equals(newer));
  assert.ok(!fs.existsSync(bin + '.new') && !fs.existsSync(bin + '.old'));
  assert.match(fs.readFileSync(menuEntry, 'utf8'), /^X-Cairnkeeper-Version=1\.4\.4$/m);
  validEntry(autostart);
  assert.ok(fs.readFileSync(autostart, 'utf8').includes(`\nExec="${bin}"\n`));
});

test('removal asks first, then takes everything away and keeps the data unless told', async () => {
  fs.writeFileSync(path.join(dataDir(home), 'tracker.json'), '{"chars":[]}');
  // No terminal and no display: the question is answered No and nothing changes.
  assert.equal(await run(bin, ['--uninstall']), 0);
  assert.ok(await serving());
  assert.ok(fs.existsSync(bin) && fs.existsSync(menuEntry) && fs.existsSync(autostart));

  assert.equal(await run(path.join(downloads, 'cairnkeeper'), ['--UNINSTALL', '--yes']), 0);
  await waitFor(stopped);
  for (const f of [bin, menuEntry, icon, autostart]) assert.ok(!fs.existsSync(f), f);
  assert.deepEqual(files(home).filter((f) => !f.startsWith('.local/share/Cairnkeeper/')), []);
  assert.ok(fs.existsSync(path.join(dataDir(home), 'tracker.json')));

  assert.equal(await run(path.join(downloads, 'cairnkeeper'), ['--uninstall', '--yes', '--delete-data']), 0);
  assert.deepEqual(files(home), []);
});
