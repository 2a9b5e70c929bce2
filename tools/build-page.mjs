// Builds the page: the frame from site/src/manifest.json with its style sheets
// inline and two inline scripts bundled by esbuild: the readers (no DOM, they
// leave GDSave, GDStash, GDDB and GDQuest as page globals) and the app.
// Usage: node tools/build-page.mjs <site/src> <index.html>
import fs from 'node:fs';
import path from 'node:path';

const [src, out] = process.argv.slice(2);
let esbuild;
try {
  esbuild = await import('esbuild');
} catch {
  console.error('esbuild is missing: run `npm ci` in the source tree');
  process.exit(1);
}
const manifest = JSON.parse(fs.readFileSync(path.join(src, 'manifest.json'), 'utf8'));
const read = (f) => fs.readFileSync(path.join(src, f), 'utf8');

async function bundle(entry) {
  const r = await esbuild.build({
    entryPoints: [entry],
    absWorkingDir: path.resolve(src),
    bundle: true,
    format: 'iife',
    charset: 'utf8',
    legalComments: 'none',
    write: false,
    logLevel: 'warning',
  });
  const code = r.outputFiles[0].text;
  if (/<\/script/i.test(code)) throw new Error(`${entry} bundles to a text containing </script`);
  return code;
}

const css = manifest.style.map((f) => `/* ${f} */\n${read(f)}\n`).join('');
const [readers, app] = await Promise.all([bundle(manifest.readers), bundle(manifest.app)]);
const page = read(manifest.frame)
  .replace('<!-- @style -->', () => `<style>\n${css}</style>`)
  .replace('<!-- @readers -->', () => `<script>\n${readers}</script>`)
  .replace('<!-- @app -->', () => `<script>\n${app}</script>`);
fs.writeFileSync(out + '.part', page);
fs.renameSync(out + '.part', out);
