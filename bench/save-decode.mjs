// Decode throughput of the character save reader on the real saves: parse +
// resolve + snapshot, the readers script run as a classic script in this
// process's own realm, as a browser runs the page's scripts.
// Usage: node bench/save-decode.mjs [seconds] [readers script]
//   (default: the readers of site/src, bundled as the page build does)
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { fixtures, loadModules, siteSrc } from '../tests/page/page-modules.mjs';

// The readers script of the page's sources, bundled as the page build does.
export function sourceReaders() {
  const manifest = JSON.parse(fs.readFileSync(path.join(siteSrc, 'manifest.json'), 'utf8'));
  const out = esbuild.buildSync({ entryPoints: [path.join(siteSrc, manifest.readers)], bundle: true, format: 'iife', charset: 'utf8', write: false });
  return out.outputFiles[0].text;
}

// MB/s of CPU time over every player.gdc of the real saves, decoding for
// `seconds` after a warm-up. Runs once per process: the script's names
// become this realm's globals.
export async function decodeThroughput(readersScript, seconds = 3) {
  vm.runInThisContext(readersScript, { filename: 'readers' });
  const { UID_TO_SHRINE } = await loadModules(['tracker/catalogue.js']);
  const { GDSave } = vm.runInThisContext('({ GDSave })');
  const dir = path.join(fixtures, 'saves');
  const bufs = fs.readdirSync(dir).sort().map((d) => fs.readFileSync(path.join(dir, d, 'player.gdc')));
  const bytes = bufs.reduce((n, b) => n + b.length, 0);
  const round = () => {
    for (const buf of bufs) {
      const save = GDSave.parse(buf);
      GDSave.resolve(save, UID_TO_SHRINE, '');
      GDSave.snapshot(save);
    }
  };
  // Long enough for the optimising compiler, which runs beside, on a busy machine too.
  const w0 = Date.now();
  while (Date.now() - w0 < 1500) round();
  // CPU time of this process, so that other work on the machine doesn't skew
  // the figure; the best of several short windows, since a busy machine
  // slows some of them down (shared caches, the compiler and collector beside).
  const cpu = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1e6; };
  let best = 0;
  let rounds = 0;
  const t0 = Date.now();
  while (Date.now() - t0 < seconds * 1000) {
    const c0 = cpu();
    const w0 = Date.now();
    let n = 0;
    while (Date.now() - w0 < 1000) {
      round();
      n++;
    }
    best = Math.max(best, (bytes * n) / 1e6 / (cpu() - c0));
    rounds += n;
  }
  return { files: bufs.length, bytes, rounds, mbps: best };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const script = process.argv[3] ? fs.readFileSync(process.argv[3], 'utf8') : sourceReaders();
  const r = await decodeThroughput(script, Number(process.argv[2] || 6));
  console.log(`real saves: ${r.files} files, ${r.bytes} B, ${r.rounds} rounds: ${r.mbps.toFixed(1)} MB/s (goal >= 150)`);
}
