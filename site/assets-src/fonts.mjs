#!/usr/bin/env node
// Remakes the page's fonts (site/assets/fonts): Cinzel 500 and 700 and
// Alegreya Sans 400, 500 and 700 from the npm packages in node_modules
// (@fontsource, pinned in package-lock.json), cut down to the characters the
// page can show, with each family's licence beside them.
// Developer tool: the results are committed, so builds never run it.
// Needs node and pyftsubset (python3-fonttools with python3-brotli).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = path.join(root, 'site/assets/fonts');
const FACES = [['cinzel', [500, 700]], ['alegreya-sans', [400, 500, 700]]];

// Every character written in the page's sources, and all of printable
// Latin-1: names of characters, items and monsters come from the saves and
// the game's text and may hold any of them.
function pageCharacters() {
  const chars = new Set();
  for (let c = 0x20; c <= 0x7e; c++) chars.add(c);
  for (let c = 0xa0; c <= 0xff; c++) chars.add(c);
  const src = path.join(root, 'site/src');
  for (const f of fs.readdirSync(src, { recursive: true })) {
    if (!/\.(html|js|css|json)$/.test(f)) continue;
    for (const ch of fs.readFileSync(path.join(src, f), 'utf8')) {
      const c = ch.codePointAt(0);
      if (c >= 0x20 && c !== 0x7f) chars.add(c);
    }
  }
  return [...chars].sort((a, b) => a - b);
}

const unicodes = pageCharacters().map((c) => c.toString(16).padStart(4, '0')).join(',');
fs.mkdirSync(out, { recursive: true });
for (const [pkg, weights] of FACES) {
  const dir = path.join(root, 'node_modules/@fontsource', pkg);
  for (const w of weights) {
    execFileSync(process.env.PYTHON || 'python3', ['-m', 'fontTools.subset', path.join(dir, 'files', `${pkg}-latin-${w}-normal.woff2`),
      `--unicodes=${unicodes}`, '--flavor=woff2', '--layout-features+=tnum,lnum',
      // The copyright and licence names travel inside each file as well.
      '--name-IDs=*', '--name-languages=*', `--output-file=${path.join(out, `${pkg}-${w}.woff2`)}`], { stdio: 'inherit' });
  }
  fs.copyFileSync(path.join(dir, 'LICENSE'), path.join(out, `${pkg}-OFL.txt`));
}
for (const f of fs.readdirSync(out).sort()) console.log(`${f}: ${fs.statSync(path.join(out, f)).size} B`);
