// No import circles among the page's modules: the import graph as esbuild
// sees it (its metafile for both scripts), checked for strongly connected
// parts. Every circle found is named, file by file, in the failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as esbuild from 'esbuild';
import { siteSrc } from './page-modules.mjs';

// The import graph of the page's two scripts: file → files it imports.
export async function importGraph(src = siteSrc) {
  const manifest = JSON.parse(fs.readFileSync(path.join(src, 'manifest.json'), 'utf8'));
  const r = await esbuild.build({
    entryPoints: [manifest.readers, manifest.app], absWorkingDir: path.resolve(src),
    bundle: true, write: false, metafile: true, outdir: 'out', logLevel: 'silent',
  });
  const graph = new Map();
  for (const [file, input] of Object.entries(r.metafile.inputs)) {
    graph.set(file, input.imports.filter((i) => !i.external).map((i) => i.path));
  }
  return graph;
}

// The graph's circles: each strongly connected part of more than one file,
// or a file that imports itself (Tarjan's algorithm).
export function circles(graph) {
  let next = 0;
  const index = new Map(), low = new Map(), stack = [], on = new Set(), found = [];
  const visit = (v) => {
    index.set(v, next); low.set(v, next++); stack.push(v); on.add(v);
    for (const w of graph.get(v) || []) {
      if (!index.has(w)) { visit(w); low.set(v, Math.min(low.get(v), low.get(w))); }
      else if (on.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) !== index.get(v)) return;
    const part = [];
    let w;
    do { w = stack.pop(); on.delete(w); part.push(w); } while (w !== v);
    if (part.length > 1 || (graph.get(v) || []).includes(v)) found.push(part.sort());
  };
  for (const v of graph.keys()) if (!index.has(v)) visit(v);
  return found;
}

test('the page imports without circles', async () => {
  const found = circles(await importGraph());
  assert.deepEqual(found, [], 'import circles:\n' + found.map((c) => '  ' + c.join(' ⇄ ')).join('\n'));
});

test('a circle is found and named', () => {
  const graph = new Map([['a.js', ['b.js']], ['b.js', ['c.js']], ['c.js', ['a.js']], ['d.js', ['a.js']], ['e.js', ['e.js']]]);
  assert.deepEqual(circles(graph), [['a.js', 'b.js', 'c.js'], ['e.js']]);
});
