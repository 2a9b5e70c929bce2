// The page's import graph as esbuild sees it (its metafile for both scripts):
// no circles (strongly connected parts; each one found is named, file by
// file), and every module in a layer that imports only what its layer may.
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

// The page's layers, each file in one: a folder's name alone takes the
// folder's files. A file in no layer fails the test, so a new one is placed.
const LAYERS = {
  base: ['readers/', 'shell/shared.js', 'shell/link.js', 'shell/early.js', 'shell/settings.js', 'shell/os-paths.js',
    'shell/readers.js', 'shell/browser-kv.js', 'tracker/catalogue.js', 'tracker/names.js', 'tracker/chips.js',
    'gear/gear-names.js', 'hall/grave.js', 'hall/nemesis.js', 'hall/file-name.js', 'hall/grave-image.js',
    'journey/journal.js', 'journey/plot.js', 'journey/words.js', 'journey/journey-markup.js', 'live/mapdata.js',
    'live/outlines.js', 'live/world.js', 'live/locate.js', 'live/shrine-place.js', 'left/geometry.js', 'left/place.js'],
  state: ['state/', 'tracker/held.js', 'gear/item-names.js', 'live/live-state.js'],
  services: ['sync/sync.js', 'sync/folder.js', 'sync/ingest.js', 'sync/copies.js', 'sync/replay.js', 'sync/read-report.js',
    'sync/shared-stash.js', 'sync/softcore.js', 'sync/duplicates.js', 'gear/game.js', 'gear/game-files.js', 'hall/grave-saves.js',
    'hall/last-save.js', 'app/handles.js', 'app/kept-backups.js', 'app/mode.js', 'app/save-root.js', 'app/away.js', 'live/'],
  views: ['shell/dialogs.js', 'shell/unreadable-note.js', 'shell/backup.js', 'shell/router.js', 'tracker/', 'sync/',
    'hall/', 'journey/', 'gear/', 'app/', 'left/', 'all/', 'live/area-view.js', 'live/panels.js', 'live/quest-list.js',
    'live/status.js'],
  boot: ['main.js', 'shell/start.js'],
};
// What each layer may import: views and services never each other; boot wires both.
const MAY_IMPORT = {
  base: ['base'],
  state: ['base', 'state'],
  services: ['base', 'state', 'services'],
  views: ['base', 'state', 'views'],
  boot: ['base', 'state', 'services', 'views', 'boot'],
};

// The layer of `file`: the longest entry that names it or its folder.
export function layerOf(file, layers = LAYERS) {
  let best = null;
  for (const [layer, entries] of Object.entries(layers)) {
    for (const e of entries) {
      if ((e === file || (e.endsWith('/') && file.startsWith(e))) && (!best || e.length > best.e.length)) best = { layer, e };
    }
  }
  return best?.layer ?? null;
}

test('every module is in a layer and imports only what its layer may', async () => {
  const graph = await importGraph();
  const wrong = [];
  for (const [file, imports] of graph) {
    const layer = layerOf(file);
    if (!layer) {
      wrong.push(`${file}: in no layer`);
      continue;
    }
    for (const i of imports) {
      const to = layerOf(i);
      if (!MAY_IMPORT[layer].includes(to)) wrong.push(`${file} (${layer}) imports ${i} (${to})`);
    }
  }
  assert.deepEqual(wrong, []);
});

test('a circle is found and named', () => {
  const graph = new Map([['a.js', ['b.js']], ['b.js', ['c.js']], ['c.js', ['a.js']], ['d.js', ['a.js']], ['e.js', ['e.js']]]);
  assert.deepEqual(circles(graph), [['a.js', 'b.js', 'c.js'], ['e.js']]);
});
