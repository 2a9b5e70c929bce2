// The download page, beside the tracker in the site folder of a release:
// DIST/download.html with the two programs' version, size and SHA-256, the
// tracker's picture DIST/tracker.png, and in DIST/download/ the list of
// digests SHA256SUMS and verify.sh, which checks it and its signature. The
// signature, the public key and the manifests come later, with the key
// (tools/sign-release.mjs). Everything here follows from the commit alone.
// Usage: node tools/download-page/build.mjs SRC DIST   (SRC: the source tree, DIST: the site folder)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { changeHTML, changesOf } from './changelog.mjs';
import { SHOT, shootTracker } from './screenshot.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The programs, as SHA256SUMS lists them.
export const PROGRAMS = ['Cairnkeeper.exe', 'cairnkeeper'];
const STYLE = ['style/fonts.css', 'style/theme.css', 'style/controls.css', 'style/header.css', 'style/cards.css'];
const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
export const sizeText = (n) => `${(n / 1048576).toFixed(1)} MB (${grouped(n)} bytes)`;
const dateText = (iso) => {
  const [y, m, d] = iso.split('-').map(Number);
  return `${d} ${MONTHS[m - 1]} ${y}`;
};

export function versionOf(src) {
  const v = fs.readFileSync(path.join(src, 'CMakeLists.txt'), 'utf8').match(/^project\(Cairnkeeper VERSION ([0-9.]+)/m);
  if (!v) throw new Error('CMakeLists.txt names no version');
  return v[1];
}

function changesHTML(changes) {
  return changes.groups
    .map((g) => `<h3>${changeHTML(g.heading)}</h3>\n  <ul>\n${g.items.map((i) => `    <li>${changeHTML(i)}</li>\n`).join('')}  </ul>`)
    .join('\n  ');
}

export async function buildDownloadPage(src, dist) {
  const version = versionOf(src);
  const changes = changesOf(fs.readFileSync(path.join(src, 'CHANGELOG.md'), 'utf8'), version);
  const dl = path.join(dist, 'download');
  const facts = {};
  for (const name of PROGRAMS) {
    const bytes = fs.readFileSync(path.join(dl, name));
    facts[name] = { size: bytes.length, sha: crypto.createHash('sha256').update(bytes).digest('hex') };
  }
  fs.writeFileSync(path.join(dl, 'SHA256SUMS'), PROGRAMS.map((n) => `${facts[n].sha}  ${n}\n`).join(''));
  fs.copyFileSync(path.join(here, 'verify.sh'), path.join(dl, 'verify.sh'));
  fs.chmodSync(path.join(dl, 'verify.sh'), 0o755);
  await shootTracker(dist, path.join(dist, 'tracker.png'));

  const css = [...STYLE.map((f) => path.join(src, 'site/src', f)), path.join(here, 'page.css')]
    .map((f) => fs.readFileSync(f, 'utf8')).join('\n');
  const fill = {
    version,
    date: dateText(changes.date),
    shotWidth: SHOT.width,
    shotHeight: SHOT.height,
    winSize: sizeText(facts['Cairnkeeper.exe'].size),
    winSha: facts['Cairnkeeper.exe'].sha,
    linuxSize: sizeText(facts.cairnkeeper.size),
    linuxSha: facts.cairnkeeper.sha,
    changes: changesHTML(changes),
  };
  // The tracker's own brand, leading back to it.
  const brand = fs.readFileSync(path.join(src, 'site/src/frame.html'), 'utf8').match(/<a class="brand"[\s\S]*?<\/a>/)?.[0];
  if (!brand) throw new Error('site/src/frame.html has no <a class="brand"> for the download page');
  const page = fs.readFileSync(path.join(here, 'page.html'), 'utf8')
    .replace('<!-- @style -->', () => `<style>\n${css}</style>`)
    .replace('<!-- @brand -->', () => brand.replace(/href="[^"]*"/, 'href="index.html"'))
    .replace(/\{\{(\w+)\}\}/g, (_, k) => {
      if (!(k in fill)) throw new Error(`page.html: nothing fills {{${k}}}`);
      return String(fill[k]);
    });
  fs.writeFileSync(path.join(dist, 'download.html'), page);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [src, dist] = process.argv.slice(2);
  if (!src || !dist) {
    console.error('usage: build.mjs SRC DIST');
    process.exit(2);
  }
  await buildDownloadPage(src, dist);
}
