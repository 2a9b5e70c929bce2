// The live view's pure parts: reading the map service's scripts as data,
// the map geometry, the game's level table and fog-of-war files, and where
// a fog read places the character.
import test from 'node:test';
import assert from 'node:assert/strict';
import * as mapdata from '../../site/src/live/mapdata.js';
import * as world from '../../site/src/live/world.js';
import * as locate from '../../site/src/live/locate.js';
import { encodeFow, encodeWorldMap } from '../encoders/world.mjs';
import { LEVELS, mapServiceFiles, toGlobal } from '../e2e/live-world.mjs';
import { syntheticWorld } from './live-synthetic-world.mjs';
import { loadModules } from './page-modules.mjs';

const L = { ...mapdata, ...world, ...locate };
const plain = (v) => JSON.parse(JSON.stringify(v));

function worldData() {
  const f = mapServiceFiles();
  const data = L.scriptValues(f.data, ['maps', 'mapAreas', 'mapAreaShapes', 'mapObjects', 'mapTransitions']);
  return L.buildMapData(data, L.scriptValues(f.en, ['m_l10n_texts']).m_l10n_texts.en);
}
const levels = Object.fromEntries(Object.values(LEVELS).map((l) => [l.file, [l.x, l.z]]));

test('the scripts are read as data, never run: only assigned JSON values count', () => {
  const text = 'window.maps = {"a":{"names":["x"]}}; var mapAreas = [1, "]", {"b": "}"}];\n'
    + 'window.mapObjects = alert(1); mapTransitions={"t":1} ; xmaps = {"no": 1};';
  assert.deepEqual(plain(L.scriptValues(text, ['maps', 'mapAreas', 'mapObjects', 'mapTransitions', 'missing'])),
    { maps: { a: { names: ['x'] } }, mapAreas: [1, ']', { b: '}' }], mapTransitions: { t: 1 } });
  assert.deepEqual(plain(L.scriptValues('m_l10n_texts.en = {"k": "v"}', ['m_l10n_texts.en'])), { 'm_l10n_texts.en': { k: 'v' } });
  // Text inside a value is no assignment; a value followed by other code ends at its bracket.
  assert.deepEqual(plain(L.scriptValues('window.mapAreas = [2]; window.maps = {"s": "mapAreas = [1]"}; run();\n', ['maps', 'mapAreas'])),
    { mapAreas: [2], maps: { s: 'mapAreas = [1]' } });
});

test('map data: names, objects with their areas, caves, secret passages and cave entrances', () => {
  const md = worldData();
  assert.equal(md.maps.a200.name, 'Cavern of the Damned');
  const foggy = md.areas.a1001;
  assert.deepEqual(plain(foggy.objs.map((o) => [o.t, o.n, o.k])), [
    ['shrine', 'tagShrine', ''], ['boss', 'Grave Warden', 'Hero'], ['boss', 'Grave Warden', 'Hero'],
    ['boss', "Mogdrogen's Bane", 'Nemesis'], ['oneshot', 'Ancient Chest', 'Large chest'], ['lore', 'A Torn Journal', ''],
    ['npc', 'Old Hargate', ''],
  ]);
  assert.deepEqual(plain(foggy.objs[4].d), [3]);
  assert.equal(foggy.objs[6].prof, 'Merchant');
  assert.equal(md.index.o504, undefined);  // its area is unknown
  assert.deepEqual(plain(foggy.caves), [{ map: 'a200', id: 't1', n: 'Cavern of the Damned', hidden: false }]);
  const burr = md.areas.a1002;
  assert.deepEqual(plain(burr.objs.at(-1)), { t: 'secret', id: 't3', n: 'Crumbling Wall' });
  assert.deepEqual(plain(burr.caves), [{ map: 'a200', id: 't3', n: 'Cavern of the Damned', hidden: true }]);
  // The cave opens onto the overworld at its first incoming transition there.
  const [gx, gy] = toGlobal(0, 0);
  assert.deepEqual(plain(md.entrance.a200), [gx + 60, gy + 60]);
});

test('entrances are found through other underground maps, at most 8 steps away', () => {
  const chain = (n) => {
    const maps = { a79: { names: [], x: 0, y: 0, sizeX: 100, sizeY: 100 } };
    const trans = { t0: { mapId: 'a79', x: 5, y: 6, to: ['u1'] } };
    for (let i = 1; i <= n; i++) {
      maps['m' + i] = { names: [], x: 1000 * i, y: 0, sizeX: 10, sizeY: 10 };
      trans['u' + i] = { mapId: 'm' + i, x: 1, y: 1, to: i > 1 ? ['d' + (i - 1)] : ['t0'] };
      trans['d' + i] = { mapId: 'm' + i, x: 2, y: 2, to: ['u' + (i + 1)] };
    }
    return L.buildMapData({ maps, mapTransitions: trans }, {});
  };
  const md = chain(9);
  assert.deepEqual(plain(md.entrance.m1), [5, 6]);
  assert.deepEqual(plain(md.entrance.m8), [5, 6]);
  assert.equal(md.entrance.m9, undefined);
});

test('the area at a point: overworld outlines, underground maps, and the nearest outline vertex', () => {
  const md = worldData();
  const [fx, fy] = toGlobal(0, 0);
  assert.equal(L.areaAt(md, fx, fy, false).id, 'a1001');
  assert.equal(L.areaAt(md, fx + 500, fy, false), null);
  assert.equal(L.areaAt(md, fx, fy, true), null);  // no underground map there
  const [cx, cy] = toGlobal(4000, 4000);
  assert.equal(L.areaAt(md, cx, cy, true).id, 'a2001');
  assert.equal(L.areaAt(md, cx - 990, cy - 990, true).id, 'a2001');  // outside its outline, nearest
  // Even-odd over rings: a hole is outside.
  const ring = (r) => [[-r, -r], [r, -r], [r, r], [-r, r]];
  assert.equal(L.buildMapData({ maps: { a79: { x: 0, y: 0 } }, mapAreas: { a: { mapId: 'a79' } },
    mapAreaShapes: { a: { polygon: [ring(10), ring(5)] } } }, {}).areaList[0].poly.length, 2);
});

test('coordinates: a level point at the centre maps to the level position; fog columns run against x', () => {
  assert.deepEqual(plain(L.levelToGlobal(0, 0)), [18991.585, 19175.595]);
  const first = L.cellCentre(100, 50, 0);
  const second = L.cellCentre(100, 50, 1);
  const below = L.cellCentre(100, 50, 18);
  assert.deepEqual(plain(first), plain(L.levelToGlobal(100 + 32 - 64 / 36, 50 - 32 + 64 / 36)));
  assert.ok(second[0] < first[0] && below[1] > first[1]);
  assert.ok(L.isUnderground('levels/undergrounds/x.lvl') && L.isUnderground('levels/regionug_a.lvl') && !L.isUnderground('levels/region0a001.lvl'));
});

test('the level table is read part by part, only as far as needed', async () => {
  const lv = [{ file: 'Levels/Region0A001.lvl', x: -5, z: 7 }, { file: 'levels/x.lvl', x: 1, z: 2 }];
  const bytes = encodeWorldMap({ levels: lv, before: 3 });
  const parts = (size, extra = new Uint8Array(0)) => {
    const all = new Uint8Array([...bytes, ...extra]);
    const list = [];
    for (let i = 0; i < all.length; i += size) list.push(all.subarray(i, i + size));
    let asked = 0;
    return { more: async () => (asked < list.length ? list[asked++] : null), asked: () => asked, count: list.length };
  };
  const p = parts(16, new Uint8Array(4096));
  assert.deepEqual(plain(await L.readLevelTable(p.more)), { 'levels/region0a001.lvl': [-5, 7], 'levels/x.lvl': [1, 2] });
  assert.ok(p.asked() < p.count, 'stops reading after the table');
  const once = (b) => {
    let given = false;
    return async () => (given ? null : ((given = true), b));
  };
  await assert.rejects(L.readLevelTable(once(bytes.subarray(0, bytes.length - 20))), /world map ended early/);
  const noTable = encodeWorldMap({ levels: [], before: 2 }).subarray(0, 8 + 2 * 11);
  await assert.rejects(L.readLevelTable(once(noTable)), /no level table in the world map/);
  assert.equal(L.normRegion({ 'levels/region0a001.lvl': [0, 0] }, 'Region0A001.lvl'), 'levels/region0a001.lvl');
  assert.equal(L.normRegion({ 'levels/a/region0a001.lvl': [0, 0] }, 'Levels\\B\\Region0A001'), 'levels/a/region0a001.lvl');
  assert.equal(L.normRegion({ 'levels/a.lvl': [0, 0] }, 'nothing'), '');
});

test('map.fow: a stream that stops short decodes leniently; damaged files fail with a reason', () => {
  const cells = Array.from({ length: 324 }, (_, i) => (i % 7 === 0 ? 1 : 0));
  const regions = L.parseFow(encodeFow({ regions: [{ name: 'Levels\\Region0A001.lvl', cells }, { name: 'levels/empty.lvl', cells: null }] }));
  assert.deepEqual(plain(regions.map((r) => [r.name, r.cells && r.cells.length])), [['levels/region0a001.lvl', 324], ['levels/empty.lvl', null]]);
  assert.deepEqual([...regions[0].cells], cells);
  assert.throws(() => L.parseFow(Uint8Array.from([1, 2])), /too short/);
  assert.throws(() => L.parseFow(Uint8Array.from([0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0])), /stated size makes no sense/);
  // Offsets past what was produced end the decoding instead of failing.
  assert.deepEqual([...L.lz4loose(Uint8Array.from([0x40, 1, 2, 3, 4, 9, 0]), 20)], [1, 2, 3, 4]);
  assert.deepEqual([...L.lz4loose(Uint8Array.from([0x1f, 7, 1, 0, 255, 255]), 12)], new Array(12).fill(7));
});

test('a fog read places the character where cells were newly uncovered', () => {
  const md = worldData();
  const cells = (list) => Uint8Array.from({ length: 324 }, (_, i) => (list.includes(i) ? 1 : 0));
  const read = (front, rest) => [{ name: 'levels/unknown.lvl', cells: cells([3]) }, { name: LEVELS[front].file, cells: cells([0, 1]) }, ...rest];
  const regionCells = {};
  // A fresh character: the first region with an explored cell and a known level.
  let r = L.locate(md, levels, read('burrwitch', []), null, regionCells);
  assert.equal(r.area, 'a1002');
  // Nothing new, same first region: no answer, the view keeps its area.
  let prev = r.read;
  r = L.locate(md, levels, read('burrwitch', []), prev, regionCells);
  assert.equal(r.area, '');
  // New cells of another level outvote the first region.
  prev = r.read;
  r = L.locate(md, levels, read('burrwitch', [{ name: LEVELS.foggy.file, cells: cells([5, 6]) }]), prev, regionCells);
  assert.equal(r.area, 'a1001');
  // A live region's area by its explored cells, else for an underground level the smallest map's largest area.
  const cache = {};
  assert.equal(L.areaForRegion(md, levels, LEVELS.foggy.file, regionCells, cache), 'a1001');
  assert.equal(L.areaForRegion(md, levels, LEVELS.cave.file, regionCells, cache), 'a2001');
  assert.equal(L.areaForRegion(md, levels, 'levels/unknown.lvl', regionCells, cache), '');
});

// A ring's vertices as [x, y] pairs.
const pairs = (ring) => Array.from({ length: ring.length / 2 }, (_, i) => [ring[2 * i], ring[2 * i + 1]]);

// The lookups as the rules read, scanning every area: the oracle for the indexed ones.
function plainAreaAt(md, gx, gy, ug) {
  const inside = (poly, x, y) => {
    let odd = false;
    for (const ring of poly.map(pairs)) {
      for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        const [xi, yi] = ring[i];
        const [xj, yj] = ring[j];
        if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) odd = !odd;
      }
    }
    return odd;
  };
  const first = (map) => map.areas.find((a) => a.poly.length && inside(a.poly, gx - map.x, gy - map.y)) || null;
  if (!ug) return md.maps.a79 ? first(md.maps.a79) : null;
  const maps = md.mapList.filter((m) => m.id !== 'a79' && gx >= m.x && gy >= m.y && gx < m.x + m.w && gy < m.y + m.h);
  for (const m of maps) if (first(m)) return first(m);
  let best = null;
  let bestD = Infinity;
  for (const m of maps) {
    for (const a of m.areas) {
      for (const [x, y] of a.poly.flatMap(pairs)) {
        const [dx, dy] = [m.x + x - gx, m.y + y - gy];
        const d = dx * dx + dy * dy;
        if (d < bestD) [best, bestD] = [a, d];
      }
    }
  }
  return best;
}

test('the outline index answers every point as the plain scan does', () => {
  const w = syntheticWorld({ areas: 150, vertices: 24, transitions: 400 });
  // An outline with a vertex that isn't a number pair is never ruled out by its box.
  w.data.mapAreaShapes.a1001.polygon[0][3] = ['12000', 9000];
  w.data.mapAreaShapes.a1003.polygon[0][5] = null;
  // An underground map whose rectangle isn't finite lies in every cell of the maps' grid.
  w.data.maps.m3.sizeY = '1e999';
  const md = L.buildMapData(w.data, w.en);
  let seed = 1;
  const rnd = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
  const points = [];
  for (const m of md.mapList) {
    for (const a of m.areas) {
      for (const ring of a.poly.map(pairs)) {
        // On the outline: every vertex and edge midpoint, which sit on box and cell edges.
        ring.forEach(([x, y], i) => {
          const [x2, y2] = ring[(i + 1) % ring.length];
          points.push([m.x + x, m.y + y], [m.x + (x + x2) / 2, m.y + (y + y2) / 2]);
        });
      }
    }
    const h = Math.min(m.h, 3000);
    for (let i = 0; i < 400; i++) points.push([m.x - 50 + rnd() * (m.w + 100), m.y - 50 + rnd() * (h + 100)]);
    // The map's corners and edges: the far ones are outside it.
    for (const [fx, fy] of [[0, 0], [1, 0], [0, 1], [1, 1], [0.5, 0], [0, 0.5], [1, 0.5], [0.5, 1]]) points.push([m.x + fx * m.w, m.y + fy * h]);
  }
  for (const t of Object.values(w.data.mapTransitions)) points.push([md.maps[t.mapId].x + t.x, md.maps[t.mapId].y + t.y]);
  // Fog reads in the caves: 18 × 18 points 5 pixels apart, as a level's cells lie, where the nearest vertex mostly decides.
  for (const m of md.mapList.filter((map) => map.id !== 'a79' && Number.isFinite(map.h))) {
    for (let n = 0; n < 6; n++) {
      const [cx, cy] = [m.x + rnd() * m.w, m.y + rnd() * m.h];
      for (let i = 0; i < 324; i++) points.push([cx + (i % 18) * 5, cy + Math.floor(i / 18) * 5]);
    }
  }
  points.push([NaN, 5], [Infinity, 3]);
  let found = 0;
  for (const [gx, gy] of points) {
    for (const ug of [false, true]) {
      const want = plainAreaAt(md, gx, gy, ug);
      assert.equal(L.areaAt(md, gx, gy, ug), want, `(${gx}, ${gy}) ${ug ? 'underground' : 'overworld'}`);
      if (want) found++;
    }
  }
  assert.ok(found > points.length / 2, 'most points lie in some area');
});

test('the nearest outline vertex in sparse caves, where the nearest lies many cells away, is the plain scan\'s', () => {
  let seed = 5;
  const rnd = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
  const triangle = (cx, cy, r) => [[cx, cy - r], [cx + r, cy + r], [cx - r, cy + r]];
  for (let n = 0; n < 2500; n++) {
    const ids = Array.from({ length: 2 + Math.floor(rnd() * 4) }, (_, i) => 'a' + i);
    const md = L.buildMapData({
      maps: { a79: { x: 0, y: 0, sizeX: 10, sizeY: 10 }, m1: { x: 5000, y: 0, sizeX: 1000, sizeY: 1000 } },
      mapAreas: Object.fromEntries(ids.map((id) => [id, { mapId: 'm1' }])),
      mapAreaShapes: Object.fromEntries(ids.map((id) => [id, { polygon: triangle(Math.round(rnd() * 1000), Math.round(rnd() * 1000), 5 + Math.round(rnd() * 20)) }])),
    }, {});
    for (let p = 0; p < 40; p++) {
      const [gx, gy] = [5000 + Math.round(rnd() * 999), Math.round(rnd() * 999)];
      assert.equal(L.areaAt(md, gx, gy, true), plainAreaAt(md, gx, gy, true), `world ${n} at (${gx}, ${gy})`);
    }
  }
});

test('the nearest outline vertex: ties go to the first area in data order, and to the first of several maps', () => {
  const square = (cx, cy, r) => [[cx - r, cy - r], [cx + r, cy - r], [cx + r, cy + r], [cx - r, cy + r]];
  // Caves of 100 × 100: two squares either side of the middle, which is outside both.
  const world = (order, more = {}) => L.buildMapData({
    maps: { a79: { x: 0, y: 0, sizeX: 10, sizeY: 10 }, m1: { x: 1000, y: 0, sizeX: 100, sizeY: 100 }, ...more.maps },
    mapAreas: Object.fromEntries(order.map((id) => [id, { mapId: id === 'c' ? 'm2' : 'm1' }])),
    mapAreaShapes: { a: { polygon: square(20, 50, 10) }, b: { polygon: square(80, 50, 10) }, c: { polygon: square(50, 130, 10) } },
  }, {});
  const m2 = { m2: { x: 1000, y: -30, sizeX: 100, sizeY: 200 } };
  const cases = [
    [world(['a', 'b']), 1050, 50, 'a'],
    [world(['b', 'a']), 1050, 50, 'b'],
    [world(['b', 'a']), 1049, 50, 'a'],  // nearer to a
    // c's nearest vertices lie as far from the point as a's and b's, in a later map: m1 first wins.
    [world(['c', 'a', 'b'], { maps: m2 }), 1050, 70, 'a'],
    [world(['c', 'b', 'a'], { maps: m2 }), 1050, 70, 'b'],
    // Outside every map's vertices, beyond the cave's far edge.
    [world(['a', 'b']), 1099, 99, 'b'],
  ];
  for (const [md, gx, gy, want] of cases) {
    assert.equal(L.areaAt(md, gx, gy, true)?.id, want, `(${gx}, ${gy})`);
    assert.equal(plainAreaAt(md, gx, gy, true)?.id, want, `the plain scan at (${gx}, ${gy})`);
  }
});

test('the map data is read once per window: later loads take the model kept with what it was built from', async () => {
  const f = mapServiceFiles();
  // What the relay answers per "f": a compact form (its tag), a text, or a failure.
  const relay = { model: { status: 404, body: '404 page not found\n' }, data: { body: f.data }, en: { body: f.en } };
  const asked = [];
  const built = [];
  const m = await loadModules(['live/files.js'], {
    appFetch: async (url) => {
      const name = new URL(url, 'http://x').searchParams.get('f');
      asked.push(name);
      const { status = 200, body, tag } = relay[name];
      return { ok: status === 200, status, headers: { get: (h) => (h === 'ETag' ? tag : null) },
        text: async () => body, arrayBuffer: async () => body };
    },
    mapDataFromTexts: (t) => {
      built.push('texts');
      return L.mapDataFromTexts(t);
    },
    mapDataFromModel: (bytes) => {
      built.push('model ' + bytes);
      return L.mapDataFromTexts(f);
    },
  });
  const loads = async (n, want) => {
    asked.length = 0;
    built.length = 0;
    const got = await Promise.all(Array.from({ length: n }, () => m.loadMapData()));
    assert.ok(got.every((md) => md === got[0]));
    assert.deepEqual(asked.sort(), [...want].sort());
    return got[0];
  };
  // An older companion gives the texts only; two views at once share one fetch, one model.
  const a = await loads(2, ['model', 'data', 'en']);
  assert.equal(a.areas.a1001.name, 'Foggy Bank');
  assert.deepEqual(built, ['texts']);
  assert.equal(await loads(1, ['model', 'data', 'en']), a);
  assert.deepEqual(built, []);
  // New texts are read again.
  relay.data = { body: f.data + '\nwindow.mapObjects = {};' };
  const b = await loads(1, ['model', 'data', 'en']);
  assert.notEqual(b, a);
  assert.deepEqual(plain(b.areas.a1001.objs), []);

  // The compact form, when the companion gives it: built once per tag.
  relay.model = { body: 'bytes 1', tag: '"1"' };
  const c = await loads(2, ['model']);
  assert.deepEqual(built, ['model bytes 1']);
  assert.equal(await loads(1, ['model']), c);
  relay.model = { body: 'bytes 2', tag: '"2"' };
  assert.notEqual(await loads(1, ['model']), c);
  // Texts the companion leaves to the page are read here; any other failure fails the load and keeps the model.
  relay.model = { status: 422, body: 'the map data: maps: a value doesn\'t read as JSON\n' };
  const d = await loads(1, ['model', 'data', 'en']);
  assert.deepEqual(built, ['texts']);
  relay.model = { status: 502, body: "Couldn't get the Grimtools map data. Check your internet connection.\n" };
  await assert.rejects(m.loadMapData(), { message: "Couldn't get the Grimtools map data. Check your internet connection." });
  relay.model = { status: 404 };
  relay.en = { status: 502, body: 'the map service is unreachable' };
  await assert.rejects(m.loadMapData(), { message: 'the map service is unreachable' });
  relay.en = { body: f.en };
  assert.equal(await loads(1, ['model', 'data', 'en']), d);
  assert.deepEqual(built, []);
});
