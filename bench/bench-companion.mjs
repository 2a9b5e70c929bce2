// The companion as the benchmarks run it: over a fake HOME whose saves (the
// real saves, copied round under many folder names) lie in Steam's Proton
// prefix, and the same page in web mode through a plain web host in front of it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { put, startCompanion, tempHome } from '../tests/companion/harness.mjs';
import { fixtures, loadModules } from '../tests/page/page-modules.mjs';

const { GDSave } = await loadModules([]);

const saveDir = path.join(fixtures, 'saves');
export const realSaves = fs.readdirSync(saveDir).sort()
  .map((d) => fs.readFileSync(path.join(saveDir, d, 'player.gdc')));
// Only hardcore saves become characters.
export const hardcoreSaves = realSaves.filter((b) => GDSave.parse(b).hardcore);

const folder = (i) => `main/_Char${String(i).padStart(3, '0')}`;

// A HOME with Steam, its Proton prefix and `n` saves in the prefix's save
// folder, taken in turn from `saves`; `paths` are the saves' paths there.
export function homeWith(n, saves = realSaves) {
  const home = tempHome('ck-bench-');
  const steam = path.join(home, '.local/share/Steam');
  const dir = path.join(steam, 'steamapps/compatdata/219990/pfx/drive_c/users/steamuser/Documents/My Games/Grim Dawn/save');
  put(path.join(steam, 'steamapps/libraryfolders.vdf'), `"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"${steam}"\n\t}\n}\n`);
  for (let i = 0; i < n; i++) put(path.join(dir, folder(i), 'player.gdc'), saves[i % saves.length], Date.UTC(2026, 0, 1) + i * 1000);
  return { home, saves: dir, paths: Array.from({ length: n }, (_, i) => `${folder(i)}/player.gdc`) };
}

// Runs `fn(companion, home)` with a companion over homeWith(n, saves), then stops it and removes the home.
export async function withCompanion(n, fn, saves) {
  const h = homeWith(n, saves);
  const c = await startCompanion({ home: h.home, env: { CK_SITE: 'http://127.0.0.1:9/' } });
  try {
    return await fn(c, h);
  } finally {
    await c.stop();
    fs.rmSync(h.home, { recursive: true, force: true });
  }
}

// A plain web host in front of the companion: the same page in web mode.
export async function webFront() {
  const server = http.createServer((req, res) => {
    const up = http.get({ host: '127.0.0.1', port: 47819, path: req.url, headers: { Host: '127.0.0.1:47819' } }, (r) => {
      res.writeHead(r.statusCode, { 'Content-Type': r.headers['content-type'] || 'application/octet-stream' });
      r.pipe(res);
    });
    up.on('error', () => res.writeHead(502).end());
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}
