// "Shrines left"'s pure parts: which shrines a character sees, where each
// stands on which map, what is left per act and per difficulty, and the
// map view's geometry.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { mapServiceFiles } from '../e2e/live-world.mjs';

const L = await loadModules(['left/shrines.js', 'left/place.js', 'left/geometry.js', 'tracker/catalogue.js', 'tracker/shop.js',
  'live/mapdata.js', 'live/outlines.js', 'live/shrine-place.js']);
const plain = (v) => JSON.parse(JSON.stringify(v));
const ALL = { AoM: true, FG: true, FoA: true };
const NONE = {};
const shrine = (key) => L.SHRINES.find((s) => s.id === key);

function worldData(edit = (d) => d) {
  const f = mapServiceFiles();
  const data = edit(L.scriptValues(f.data, ['maps', 'mapAreas', 'mapAreaShapes', 'mapObjects', 'mapTransitions']));
  return L.buildMapData(data, L.scriptValues(f.en, ['m_l10n_texts']).m_l10n_texts.en);
}

test('which shrines a character sees: owned expansions, secret shrines only with "Show secret areas"', () => {
  const cases = [
    // exp, spoilers, [seen on normal, elite, ultimate], secret shrines hidden on ultimate
    [ALL, false, [55, 58, 62], 4],
    [ALL, true, [55, 58, 66], 0],
    [NONE, false, [28, 28, 28], 1],
    [NONE, true, [28, 28, 29], 0],
    [{ AoM: true }, false, [33, 33, 33], 2],
  ];
  for (const [exp, spoilers, seen, hidden] of cases) {
    const opts = { exp, spoilers };
    const name = JSON.stringify(opts);
    assert.deepEqual(['normal', 'elite', 'ultimate'].map((d) => L.visibleShrines(d, opts).length), seen, name);
    assert.equal(L.hiddenSecrets('ultimate', opts), hidden, name);
    assert.equal(L.hiddenSecrets('normal', opts), 0, name);
  }
});

test('a shrine\'s state on a difficulty: restored before discovered, discovered before not found', () => {
  const c = { done: { normal: { 7546: 1 } }, found: { normal: { 7546: 1, 1517: 1 }, elite: { 1891: 1 } } };
  const cases = [[7546, 'normal', 'restored'], [1517, 'normal', 'found'], [1891, 'normal', 'unfound'], [1891, 'elite', 'found'],
    [7546, 'elite', 'unfound']];
  for (const [key, diff, want] of cases) assert.equal(L.shrineState(c, diff, shrine(key)), want, `${key} on ${diff}`);
  assert.equal(L.shrineState(null, 'normal', shrine(7546)), 'unfound');
});

test('shrines placed by the shrine objects: on the overworld, in a cave at its entrance, or listed as not on the map', () => {
  const md = worldData();
  const shown = L.visibleShrines('normal', { exp: ALL, spoilers: true });
  assert.deepEqual(plain(L.pickerMaps(md, shown).map((m) => m.id)), ['a79', 'a200']);
  const world = L.placeOn(md, 'a79', shown);
  const at = (p) => [p.s.id, Math.round(p.x), Math.round(p.y), p.cave];
  const entrance = md.entrance.a200;
  assert.deepEqual(plain(world.drawn.map(at)).sort((a, b) => a[0] - b[0]), [
    [1517, Math.round(md.index.o1517.x), Math.round(md.index.o1517.y), ''],
    [1891, Math.round(entrance[0]), Math.round(entrance[1]), 'a200'],
    [7546, Math.round(md.index.o7546.x), Math.round(md.index.o7546.y), ''],
  ]);
  // The lore note o701 shares its id with The Blood Grove's key: not a shrine.
  assert.ok(world.unplaced.some((s) => s.id === 701));
  assert.equal(world.unplaced.length, shown.length - 3);
  assert.deepEqual(world.elsewhere, []);
  const cave = L.placeOn(md, 'a200', shown);
  assert.deepEqual(plain(cave.drawn.map(at)), [[1891, 1000, 1010, '']]);
  assert.equal(cave.unplaced.length, shown.length - 3, 'only what no map holds, not the overworld\'s shrines');

  // A cave whose way in the data doesn't tell: its shrine is on its own map only.
  const closed = worldData((d) => ({ ...d, mapTransitions: {} }));
  const cut = L.placeOn(closed, 'a79', shown);
  assert.deepEqual(plain(cut.elsewhere.map((e) => [e.s.id, e.map])), [[1891, 'a200']]);
  assert.ok(!cut.drawn.some((p) => p.s.id === 1891));
});

test('what is left: per act, for the difficulty, the points under the cap and the offerings held none of', () => {
  const held = { counts: new Map([['aether crystal', 12], ['severed claw', 3]]) };
  const opts = { exp: ALL, spoilers: false };
  const fresh = { done: {} };
  const nearCap = { link: 'main/_A', snap: { devotionUnlocked: 53 }, done: { normal: { 7546: 1 } } };
  const atCap = { bonus: 54, done: { normal: { 7546: 1 } } };
  const cases = [
    // character, difficulty, held, Act 1's line, the difficulty's line, points
    [fresh, 'normal', held, 'Act 1: 9 left · 4 need items you hold', '55 shrines left on Normal, worth 55 devotion points within the cap of 55.', 55],
    [fresh, 'elite', held, 'Act 1: 10 left · 1 need items you hold', '58 shrines left on Elite, worth 55 devotion points within the cap of 55.', 55],
    [fresh, 'normal', null, 'Act 1: 9 left', '55 shrines left on Normal, worth 55 devotion points within the cap of 55.', 55],
    [nearCap, 'normal', held, 'Act 1: 8 left · 4 need items you hold', '54 shrines left on Normal, worth 2 devotion points within the cap of 55.', 2],
    [atCap, 'normal', held, 'Act 1: 8 left · 4 need items you hold', '54 shrines left on Normal, worth no devotion points: the character is at the cap of 55.', 0],
  ];
  for (const [c, diff, h, act, line, points] of cases) {
    const sum = L.leftSummary(c, diff, opts, h);
    assert.equal(L.actLine(sum.acts[0], sum.known), act, line);
    assert.equal(L.difficultyLine(sum, diff === 'normal' ? 'Normal' : 'Elite'), line);
    assert.equal(sum.points, points, line);
  }
  const sum = L.leftSummary(fresh, 'normal', opts, held);
  assert.ok(sum.noneHeld.includes('Aether Shard') && !sum.noneHeld.includes('Aether Crystal'));
  assert.deepEqual(plain(sum.noneHeld), [...sum.noneHeld].sort((a, b) => a.localeCompare(b)));
  assert.deepEqual(plain(L.leftSummary(fresh, 'normal', opts, null).noneHeld), [], 'none named while the counts are unknown');
  // Mogdrogen's Shrine asks three items: held only with some of each.
  const mog = L.asks(shrine(1297), 'normal', { counts: new Map([['ancient heart', 2], ['spirit of mogdrogen', 1]]) });
  assert.deepEqual(plain(mog.items.map((i) => i.held)), [0, 1, 2]);
  assert.equal(mog.holdsAll, false);
  assert.deepEqual(plain(L.asks(shrine(7546), 'normal', held)), { fight: true, items: [] });
  const done = { done: { normal: Object.fromEntries(L.visibleShrines('normal', opts).map((s) => [s.id, 1])) } };
  const all = L.leftSummary(done, 'normal', opts, held);
  assert.equal(L.actLine(all.acts[0], true), 'Act 1: all 9 restored');
  assert.equal(L.difficultyLine(all, 'Normal'), 'Every shrine on Normal is restored.');
});

test('the view: a point under the pointer stays put while zooming, the centre stays on the map, outlines round to pixels', () => {
  const ext = [0, 0, 1000, 500];
  const [w, h] = [400, 200];
  const under = (v, sx, sy) => {
    const [x, y, vw] = L.viewBox(v, ext, w, h);
    return [x + (sx * vw) / w, y + (sy * vw) / w];
  };
  const start = L.fitView(ext);
  assert.deepEqual(plain(L.viewBox(start, ext, w, h)), [0, 0, 1000, 500]);
  for (const [factor, sx, sy] of [[2, 100, 50], [3.5, 390, 10], [0.5, 200, 100]]) {
    const v = L.zoomAt({ cx: 600, cy: 200, zoom: 2 }, factor, sx, sy, ext, w, h);
    const [a, b] = [under({ cx: 600, cy: 200, zoom: 2 }, sx, sy), under(v, sx, sy)];
    assert.ok(Math.abs(a[0] - b[0]) < 1e-6 && Math.abs(a[1] - b[1]) < 1e-6, `zoom ${factor} at ${sx},${sy}`);
  }
  assert.deepEqual(plain(L.clampView({ cx: -50, cy: 9000, zoom: 999 }, ext)), { cx: 0, cy: 500, zoom: L.MAX_ZOOM });
  assert.deepEqual(plain(L.clampView({ cx: NaN, cy: 'x', zoom: 0 }, ext)), { cx: 500, cy: 250, zoom: 1 });
  assert.deepEqual(plain(L.panBy(start, 40, -20, ext, w, h)), { cx: 400, cy: 300, zoom: 1 });
  const ring = (...xy) => Float64Array.from(xy);
  assert.equal(L.outlinePath([ring(0.4, 0, 10.2, 0, 10, 0.3, 10, 10, NaN, 1, 0, Infinity, 0, 10), ring(1, 1, 2, 2, 2.2, 2)]), 'M0 0 10 0 10 10 0 10Z');
  assert.deepEqual(plain(L.extentOf({ outlines: { shaped: [] }, w: 300, h: 200 }, [])), [0, 0, 300, 200]);
});
