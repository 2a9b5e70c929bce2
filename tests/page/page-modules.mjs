// Page modules for the Node tests that need the page around them: `loadModules`
// bundles the given modules (paths under site/src) with the readers, and puts
// `stubs` in place of everything else they import from the page. A stub named
// like a page module's export stands in for that export; any other stub
// stands in for what the browser defines (localStorage, setInterval...). The
// result reads the modules' exports live, and assigning to it sets a stub.
// Pure modules are imported directly instead.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteSrc = path.join(root, 'site/src');
export const fixtures = path.resolve(root, '../shared/fixtures/real');

// A file or folder of the real fixtures; one that isn't there is named, with
// the folder it belongs in, rather than failing later as an unreadable file.
export function fixture(...parts) {
  const p = path.join(fixtures, ...parts);
  if (!fs.existsSync(p)) {
    const folder = path.join(fixtures, parts[0]);
    throw new Error(fs.existsSync(folder) ? `the real fixture ${parts.join('/')} is missing from ${folder}`
      : `the real fixtures' folder ${folder} is missing: these tests read the game's own files from there`);
  }
  return p;
}

// The readers as the page has them: its globals first, then the app's bridge to them.
const globalFiles = ['readers/globals.js', 'shell/readers.js'];
const readerFiles = fs.readdirSync(path.join(siteSrc, 'readers')).filter((f) => f !== 'globals.js').map((f) => `readers/${f}`);
const exportsOf = (file) => {
  const r = esbuild.buildSync({ entryPoints: [file], format: 'esm', write: false, metafile: true, logLevel: 'silent' });
  return Object.values(r.metafile.outputs)[0].exports;
};
let loads = 0;

export async function loadModules(files, stubs = {}) {
  const key = `__pageStubs${loads++}`;
  const setters = [];
  globalThis[key] = { stubs, setters };
  const abs = (f) => path.join(siteSrc, f);
  const real = new Set([...globalFiles, ...readerFiles, ...files].map(abs));
  const pageNames = new Set();
  const stubPlugin = {
    name: 'stubs',
    setup(build) {
      build.onResolve({ filter: /^\./ }, (a) => {
        const file = path.resolve(a.resolveDir, a.path);
        return real.has(file) || !file.startsWith(siteSrc) ? { path: file } : { path: file, namespace: 'stub' };
      });
      build.onLoad({ filter: /.*/, namespace: 'stub' }, (a) => {
        const names = exportsOf(a.path);
        names.forEach((n) => pageNames.add(n));
        return {
          contents: `const { stubs: s, setters } = globalThis.${key};\n`
            + names.map((n) => `export let ${n} = s.${n};\nsetters.push((k, v) => { if (k === '${n}') ${n} = v; });\n`).join(''),
          loader: 'js',
        };
      });
    },
  };
  const entry = globalFiles.map((f) => `import ${JSON.stringify(abs(f))};\n`).join('')
    + [...readerFiles, ...files].map((f) => `export * from ${JSON.stringify(abs(f))};\n`).join('');
  const out = await esbuild.build({
    stdin: { contents: entry, resolveDir: siteSrc, loader: 'js' },
    bundle: true, format: 'esm', write: false, plugins: [stubPlugin], logLevel: 'error',
  });
  // What the browser would define: shadowed for the whole bundle.
  const browser = Object.keys(stubs).filter((n) => !pageNames.has(n));
  const code = (browser.length ? `const { ${browser.join(', ')} } = globalThis.${key}.stubs;\n` : '') + out.outputFiles[0].text;
  const ns = await import('data:text/javascript;base64,' + Buffer.from(code).toString('base64'));
  return new Proxy({}, {
    get: (_, name) => (name in ns ? ns[name] : stubs[name]),
    set: (_, name, value) => { setters.forEach((set) => set(name, value)); return true; },
  });
}
