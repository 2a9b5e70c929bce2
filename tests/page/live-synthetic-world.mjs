// A made-up world map of any size, in the map service's shape, for the Live
// Play geometry: two thirds of the areas on the overworld (jagged outlines,
// some overlapping their neighbours, some with a hole, some without a shape,
// with gaps between), the rest four to a cave map (cave maps overlapping
// their neighbours), and transitions in pairs between the overworld and the
// caves and between caves. Seeded, so every run builds the same world.
const W = 40000;  // the overworld's side in map pixels

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The level point (x, z) in game units whose global pixel point is (gx, gy):
// the inverse of the page's levelToGlobal.
export function globalToLevel(gx, gy) {
  const [a, b, c, d] = [1.40478439, -1.38576947, 1.42308466, 1.40413672];
  const u = gx - 18991.585;
  const v = gy - 19175.595;
  const det = a * d - b * c;
  return [(d * u - b * v) / det, (a * v - c * u) / det];
}

export function syntheticWorld({ areas = 600, vertices = 150, transitions = 1500, seed = 7 } = {}) {
  const rnd = random(seed);
  const maps = { a79: { names: ['tagWorld'], x: 0, y: 0, sizeX: W, sizeY: W } };
  const mapAreas = {};
  const mapAreaShapes = {};
  const ring = (cx, cy, r, n) => Array.from({ length: n }, (_, k) => {
    const t = (2 * Math.PI * k) / n;
    const rr = r * (0.85 + 0.15 * rnd());
    return [cx + rr * Math.cos(t), cy + rr * Math.sin(t)];
  });
  let next = 1000;
  const addArea = (mapId, cx, cy, cell) => {
    const id = 'a' + next++;
    mapAreas[id] = { mapId, tag: 'tag' + id, x: cx, y: cy, size: Math.round(cell) };
    const k = next % 25;
    if (k === 0) return;  // no shape
    const outer = ring(cx, cy, cell * (0.35 + 0.25 * rnd()), vertices);
    mapAreaShapes[id] = { polygon: k % 10 === 3 ? [outer, ring(cx, cy, cell * 0.15, Math.max(3, vertices >> 2))] : [outer] };
  };
  const overworld = Math.round((areas * 2) / 3);
  const side = Math.ceil(Math.sqrt(overworld));
  const cell = W / side;
  for (let i = 0; i < overworld; i++) addArea('a79', (i % side + 0.5) * cell, (Math.floor(i / side) + 0.5) * cell, cell);
  const caves = [];
  for (let i = 0, left = areas - overworld; left > 0; i++, left -= 4) {
    const id = 'm' + i;
    // 2,400 wide on a 2,200 stride: neighbours overlap.
    maps[id] = { names: ['tag' + id], x: W + 1000 + (i % 20) * 2200, y: Math.floor(i / 20) * 2200, sizeX: 2400, sizeY: 2400 };
    caves.push(id);
    for (let k = 0; k < Math.min(4, left); k++) addArea(id, 600 + (k % 2) * 1200, 600 + Math.floor(k / 2) * 1200, 1200);
  }
  const mapTransitions = {};
  const pointIn = (mapId) => {
    const m = maps[mapId];
    return { x: rnd() * m.sizeX, y: rnd() * m.sizeY };
  };
  for (let i = 0; i < transitions; i += 2) {
    const a = caves.length && rnd() < 0.4 ? caves[Math.floor(rnd() * caves.length)] : 'a79';
    const b = caves.length ? caves[Math.floor(rnd() * caves.length)] : 'a79';
    mapTransitions['t' + i] = { mapId: a, ...pointIn(a), tag: 'tagPass', initiallyHidden: i % 14 === 0, to: ['t' + (i + 1)] };
    if (i + 1 < transitions) mapTransitions['t' + (i + 1)] = { mapId: b, ...pointIn(b), to: ['t' + i] };
  }
  // A level on the overworld area nearest the centre, and one in the first cave.
  let mid = Math.min(Math.floor(side / 2) * side + Math.floor(side / 2), overworld - 1);
  while (!mapAreaShapes['a' + (1000 + mid)]) mid--;
  const at = mapAreas['a' + (1000 + mid)];
  const levels = { 'levels/region0a001.lvl': globalToLevel(at.x, at.y) };
  if (caves.length) levels['levels/undergrounds/cave001.lvl'] = globalToLevel(maps.m0.x + 1200, maps.m0.y + 1200);
  // A fresh character's fog read: the overworld level fully explored, 324 votes.
  const fog = [{ name: 'levels/region0a001.lvl', cells: new Uint8Array(324).fill(1) }];
  return { data: { maps, mapAreas, mapAreaShapes, mapObjects: {}, mapTransitions }, en: {}, levels, fog };
}

// The world with devotion shrines: each key on a shaped area in turn, the
// keys of `inCaves` on the caves' areas, the others on the overworld's.
export function addShrines(world, keys, inCaves = new Set()) {
  const { mapAreas, mapAreaShapes } = world.data;
  const shaped = (over) => Object.keys(mapAreas).filter((id) => mapAreaShapes[id] && (mapAreas[id].mapId === 'a79') === over);
  const pools = { over: shaped(true), caves: shaped(false) };
  const shrines = {};
  keys.forEach((key, i) => {
    const pool = inCaves.has(key) && pools.caves.length ? pools.caves : pools.over;
    const id = pool[(i * 7) % pool.length];
    shrines['o' + key] = { mapAreaId: id, x: mapAreas[id].x, y: mapAreas[id].y, tag: 'tagShrine' };
  });
  world.data.mapObjects = { ...world.data.mapObjects, shrines };
  return world;
}
