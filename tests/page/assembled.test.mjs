// The page as the build assembles it: its two scripts share one global scope
// in the browser, so a top-level name declared by two source files stops the
// whole script there. Parsing them as one script finds that before a browser does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';
import * as espree from 'espree';
import { siteSrc } from './page-modules.mjs';

const html = fs.readFileSync(path.join(process.env.CK_SITE_OUT, 'index.html'), 'utf8');
const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);

test('the assembled scripts parse, and no top-level name is declared twice', () => {
  assert.equal(scripts.length, 2);
  assert.doesNotThrow(() => new vm.Script(scripts.join('\n;\n'), { filename: 'index.html' }));
  // Two top-level functions of one name parse, the second silently replacing the first.
  const names = [...scripts.join('\n').matchAll(/^(?:async\s+)?function\*?\s+([\w$]+)/gm)].map((m) => m[1]);
  assert.deepEqual(names.filter((n, i) => names.indexOf(n) !== i), []);
});

test('the readers script runs without a DOM and leaves its readers as page globals', () => {
  const ctx = vm.createContext({ TextDecoder, TextEncoder });
  vm.runInContext(scripts[0], ctx);
  assert.deepEqual(['GDSave', 'GDStash', 'GDStorage', 'GDDB', 'GDQuest'].map((n) => typeof ctx[n]), ['object', 'object', 'object', 'object', 'object']);
});

// The bundle turns the modules' top-level bindings into plain variables, so a
// module that reads, at load, a binding of one that runs after it (through an
// import cycle) silently gets undefined where a browser's modules would throw.
test('no app module reads at load a name of a module that runs after it', () => {
  // The bundle marks each module's code with its path; the last mark is where it runs.
  const order = [];
  for (const [, f] of scripts[1].matchAll(/^ {2}\/\/ (\S+\.js)$/gm)) {
    if (order.includes(f)) order.splice(order.indexOf(f), 1);
    order.push(f);
  }
  const runs = new Map(order.map((f, i) => [f, i]));
  const late = [];
  for (const f of order) {
    const ast = espree.parse(fs.readFileSync(path.join(siteSrc, f), 'utf8'), { ecmaVersion: 'latest', sourceType: 'module' });
    const from = new Map();
    for (const n of ast.body.filter((n) => n.type === 'ImportDeclaration')) {
      for (const s of n.specifiers) from.set(s.local.name, path.join(path.dirname(f), n.source.value));
    }
    // Names used outside any function body, that is as the module loads.
    const visit = (n, parent, key) => {
      if (!n || typeof n.type !== 'string' || /Function|MethodDefinition|PropertyDefinition/.test(n.type)) return;
      const property = (parent?.type === 'MemberExpression' && key === 'property') || (parent?.type === 'Property' && key === 'key');
      if (n.type === 'Identifier' && !(property && !parent.computed) && runs.get(from.get(n.name)) > runs.get(f)) {
        late.push(`${f}: ${n.name}`);
      }
      for (const [k, v] of Object.entries(n)) for (const c of [v].flat()) if (c && typeof c === 'object') visit(c, n, k);
    };
    for (const n of ast.body) if (!/ImportDeclaration|FunctionDeclaration/.test(n.type)) visit(n.declaration ?? n);
  }
  assert.deepEqual(late, []);
});
