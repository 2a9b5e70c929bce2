// The application window: which browser starts with which arguments, the
// window profile, the 4-second rule and the default-browser fallback. Fake
// programs on a PATH of their own stand in for the browsers.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { request, startCompanion, tempHome, waitFor } from './harness.mjs';

const URL = 'http://127.0.0.1:47819/';
const LOCAL_STATE = '{"background_mode":{"enabled":false}}';

// A folder with fake programs: each writes its arguments, one per line, to
// <name>.args and then waits until the file <name>.close appears.
function fakeBin(names, { blocking = true } = {}) {
  const bin = fs.mkdtempSync(path.join(tempHome(), 'bin-'));
  for (const name of names) {
    const out = path.join(bin, name);
    const wait = blocking ? `while [ ! -e "${out}.close" ]; do /bin/sleep 0.05; done\n` : '';
    fs.writeFileSync(out, `#!/bin/sh\nfor a in "$@"; do echo "$a"; done > "${out}.part"\n/bin/mv "${out}.part" "${out}.args"\n${wait}`, { mode: 0o755 });
  }
  return bin;
}

const argsOf = (bin, name) => waitFor(() => fs.existsSync(path.join(bin, name + '.args')) &&
  fs.readFileSync(path.join(bin, name + '.args'), 'utf8').trim().split('\n'));

// Until the fake program has run for over 4 s, by the time its arguments were
// written: the companion started it before, so by its clock too.
const ranFor4s = (file) => waitFor(() => Date.now() - fs.statSync(file).mtimeMs > 4050, { timeout: 10000 });

// What every application window is started with, after the program.
const windowArgs = (profile) => [
  '--app=' + URL,
  '--user-data-dir=' + profile,
  '--window-size=1440,920',
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-features=msEdgeStartupBoost,msImplicitSignin',
];

// A normal start (a window, and a page refresh that fails at once against a closed port).
const start = (bin, home = tempHome()) =>
  startCompanion({ home, args: ['--no-install'], env: { PATH: bin, CK_SITE: 'http://127.0.0.1:9/' } });

test('the window runs in its own profile and closing it after 4 s stops the companion', async () => {
  const bin = fakeBin(['chromium-browser', 'chromium', 'xdg-open']);
  const c = await start(bin);
  const profile = path.join(c.dataDir, 'window');
  assert.deepEqual(await argsOf(bin, 'chromium'), windowArgs(profile));
  assert.equal(fs.readFileSync(path.join(profile, 'Local State'), 'utf8'), LOCAL_STATE);
  await ranFor4s(path.join(bin, 'chromium.args'));
  fs.writeFileSync(path.join(bin, 'chromium.close'), '');
  assert.equal(await c.exited, 0);
  assert.match(c.log(), /shutting down: window closed$/m);
  assert.ok(!fs.existsSync(path.join(bin, 'chromium-browser.args')));
  assert.ok(!fs.existsSync(path.join(bin, 'xdg-open.args')));
});

test('a browser that hands its window over at once leaves the companion running; the profile stays as the browser left it', async () => {
  const home = tempHome();
  const profile = path.join(home, '.local/share/Cairnkeeper/window');
  fs.mkdirSync(profile, { recursive: true });
  fs.writeFileSync(path.join(profile, 'Local State'), '{"changed":"by the browser"}');
  const bin = fakeBin(['brave-browser'], { blocking: false });
  const c = await start(bin, home);
  try {
    assert.equal((await argsOf(bin, 'brave-browser'))[1], '--user-data-dir=' + profile);
    assert.equal(fs.readFileSync(path.join(profile, 'Local State'), 'utf8'), '{"changed":"by the browser"}');
    assert.equal((await request('/api/ping')).body, 'ok');
    assert.doesNotMatch(c.log(), /shutting down/);
  } finally {
    await c.stop();
  }
});

test('a browser installed as a Flatpak is run through flatpak with a profile in its own folder; closing it stops the companion', async () => {
  // Native browsers come first; none here. The fake flatpak knows Brave only.
  const bin = fakeBin(['xdg-open'], { blocking: false });
  const out = path.join(bin, 'flatpak');
  fs.writeFileSync(out, `#!/bin/sh
if [ "$1" = info ]; then echo "$2" >> "${out}.asked"; [ "$2" = com.brave.Browser ]; exit $?; fi
for a in "$@"; do echo "$a"; done > "${out}.part"
/bin/mv "${out}.part" "${out}.args"
while [ ! -e "${out}.close" ]; do /bin/sleep 0.05; done
`, { mode: 0o755 });
  const home = tempHome();
  const c = await start(bin, home);
  const profile = path.join(home, '.var/app/com.brave.Browser/data/Cairnkeeper/window');
  assert.deepEqual(await argsOf(bin, 'flatpak'), ['run', 'com.brave.Browser', ...windowArgs(profile)]);
  assert.deepEqual(fs.readFileSync(`${out}.asked`, 'utf8').trim().split('\n'),
    ['org.chromium.Chromium', 'com.google.Chrome', 'com.microsoft.Edge', 'com.brave.Browser']);
  assert.equal(fs.readFileSync(path.join(profile, 'Local State'), 'utf8'), LOCAL_STATE);
  assert.ok(!fs.existsSync(path.join(c.dataDir, 'window')));
  await ranFor4s(`${out}.args`);
  fs.writeFileSync(`${out}.close`, '');
  assert.equal(await c.exited, 0);
  assert.match(c.log(), /shutting down: window closed$/m);
  assert.ok(!fs.existsSync(path.join(bin, 'xdg-open.args')));
});

test('without a browser, or when it cannot start, the default browser opens the page', async () => {
  const none = fakeBin(['xdg-open'], { blocking: false });
  const broken = fakeBin(['xdg-open'], { blocking: false });
  fs.writeFileSync(path.join(broken, 'google-chrome'), 'not a program', { mode: 0o755 });
  const cases = [
    [none, false, null],
    [broken, true, new RegExp(`couldn't start ${broken}/google-chrome: .+$`, 'm')],
  ];
  for (const [bin, profileMade, logLine] of cases) {
    const c = await start(bin);
    try {
      assert.deepEqual(await argsOf(bin, 'xdg-open'), [URL]);
      assert.equal((await request('/api/ping')).body, 'ok');
      assert.equal(fs.existsSync(path.join(c.dataDir, 'window')), profileMade);
      if (logLine) assert.match(c.log(), logLine);
    } finally {
      await c.stop();
    }
  }
});
