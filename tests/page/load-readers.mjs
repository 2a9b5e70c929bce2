// Loads the page's readers script the way the browser does (one global scope,
// no DOM) and hands back its top-level names; assigning to the result sets a
// global (such as the tracker state `S`) that the scripts read. `globals`
// stand in for what the browser or other scripts would define.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteSrc = path.join(root, 'site/src');
export const fixtures = path.resolve(root, '../shared/fixtures/real');

export function loadScripts(kind = 'readers', extra = [], globals = {}) {
  const manifest = JSON.parse(fs.readFileSync(path.join(siteSrc, 'manifest.json'), 'utf8'));
  const ctx = vm.createContext({ TextDecoder, TextEncoder, console, ...globals });
  for (const f of [...manifest[kind], ...extra]) {
    vm.runInContext(fs.readFileSync(path.join(siteSrc, f), 'utf8'), ctx, { filename: f });
  }
  return new Proxy({}, {
    get: (_, name) => vm.runInContext(String(name), ctx),
    set: (_, name, value) => { ctx[name] = value; return true; },
  });
}

export const readers = () => loadScripts('readers');
