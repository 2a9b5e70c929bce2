// Paths in the player's words: the home folder shortened on each system,
// and breaks only after separators.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

// The system's paths follow the companion's answer (`appInfo`).
const root = { classList: { toggle() {}, remove() {} } };
async function load(APP) {
  const m = await loadModules(['shell/os-paths.js', 'shell/shared.js'], { APP, appInfo: Promise.resolve(APP), navigator: {}, document: { documentElement: root } });
  await m.init();
  return m;
}

test('the home folder reads as "~" on Linux and %USERPROFILE% on Windows, and nothing else is touched', async () => {
  const linux = await load({ os: 'linux', dataDir: '/home/ann/.local/share/Cairnkeeper' });
  const windows = await load({ os: 'windows', dataDir: 'C:\\Users\\Ann\\AppData\\Roaming\\Cairnkeeper' });
  const elsewhere = await load({ os: 'linux', dataDir: '/srv/data/Cairnkeeper' });  // $XDG_DATA_HOME elsewhere: no guess
  const cases = [
    [linux, '/home/ann/.steam/steam/userdata/1/219990/remote/save', '~/.steam/steam/userdata/1/219990/remote/save'],
    [linux, '/home/ann', '~'],
    [linux, '/home/anna/Games/Grim Dawn', '/home/anna/Games/Grim Dawn'],
    [linux, '/home/ANN/Games', '/home/ANN/Games'],
    [linux, '/mnt/games/Grim Dawn', '/mnt/games/Grim Dawn'],
    [windows, 'c:\\users\\ann\\Documents\\My Games\\Grim Dawn\\save', '%USERPROFILE%\\Documents\\My Games\\Grim Dawn\\save'],
    [windows, 'C:\\Users\\Annabel\\Documents', 'C:\\Users\\Annabel\\Documents'],
    [windows, 'D:\\Games\\Grim Dawn', 'D:\\Games\\Grim Dawn'],
    [elsewhere, '/home/ann/Games', '/home/ann/Games'],
  ];
  for (const [m, path, shown] of cases) assert.equal(m.shortPath(path), shown, path);
  assert.equal(linux.pathHTML('/home/ann/a <b>/c'), '~/<wbr>a &lt;b&gt;/<wbr>c');
  assert.equal(windows.pathHTML('D:\\x\\y'), 'D:\\<wbr>x\\<wbr>y');
});
