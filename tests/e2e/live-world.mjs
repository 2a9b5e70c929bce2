// A small game world for the Live Play tests, consistent across its three
// sources: the outside map service's data (served by a local stand-in in
// the service's shape), the game's Levels.arc and Quests.arc, and a
// character's map.fow and quests.gdd.
import http from 'node:http';
import path from 'node:path';
import { put } from '../companion/harness.mjs';
import { encodeArc } from '../encoders/arc.mjs';
import { encodeProgress, encodeQst } from '../encoders/quest.mjs';
import { encodeFow, encodeWorldMap } from '../encoders/world.mjs';

// Game units to the map service's global pixels, as the page places them.
export const toGlobal = (x, z) => [1.40478439 * x - 1.38576947 * z + 18991.585, 1.42308466 * x + 1.40413672 * z + 19175.595];

export const LEVELS = {
  foggy: { file: 'levels/region0a001.lvl', x: 0, z: 0 },
  burrwitch: { file: 'levels/region0a002.lvl', x: 200, z: 0 },
  crossing: { file: 'levels/region0a003.lvl', x: 0, z: 200 },
  cave: { file: 'levels/undergrounds/cavern01.lvl', x: 4000, z: 4000 },
};
export const AREAS = { foggy: 'Foggy Bank', burrwitch: 'Burrwitch Outskirts', crossing: "Devil's Crossing", cave: 'Cavern Depths' };

const square = ([cx, cy], r) => [[[cx - r, cy - r], [cx + r, cy - r], [cx + r, cy + r], [cx - r, cy + r]]];
const centre = (l) => toGlobal(l.x, l.z);
const caveOrigin = (() => {
  const [gx, gy] = centre(LEVELS.cave);
  return [Math.round(gx) - 1000, Math.round(gy) - 1000];
})();

// window.maps etc. and m_l10n_texts, padded past the relay's 10,000-byte floor.
export function mapServiceFiles() {
  const at = (key, dx = 0, dy = 0) => {
    const [x, y] = centre(LEVELS[key]);
    return { x: x + dx, y: y + dy };
  };
  const en = {
    tagWorld: 'The World', tagCaveMap: 'Cavern of the Damned', tagFoggy: 'Foggy Bank', tagBurr: 'Burrwitch Outskirts',
    tagCross: "Devil's Crossing", tagCaveArea: 'Cavern Depths', tagWarden: 'Grave Warden', tagBane: "Mogdrogen's Bane",
    tagChest: 'Ancient Chest', tagJournal: 'A Torn Journal', tagSmith: 'Old Hargate', tagMerchant: 'Merchant',
    tagCaveLord: 'Lord of the Cavern', tagPassage: 'Crumbling Wall',
  };
  const data = {
    maps: {
      a79: { names: ['tagWorld'], x: 0, y: 0, sizeX: 40000, sizeY: 40000 },
      a200: { names: ['tagCaveMap'], x: caveOrigin[0], y: caveOrigin[1], sizeX: 2000, sizeY: 2000 },
    },
    mapAreas: {
      a1001: { mapId: 'a79', tag: 'tagFoggy', ...at('foggy'), size: 40 },
      a1002: { mapId: 'a79', tag: 'tagBurr', ...at('burrwitch'), size: 30 },
      a1003: { mapId: 'a79', tag: 'tagCross', ...at('crossing'), size: 20 },
      a2001: { mapId: 'a200', tag: 'tagCaveArea', x: 1000, y: 1000, size: 10 },
    },
    mapAreaShapes: {
      a1001: { polygon: square(centre(LEVELS.foggy), 110) },
      a1002: { polygon: square(centre(LEVELS.burrwitch), 110) },
      a1003: { polygon: square(centre(LEVELS.crossing), 110) },
      a2001: { polygon: square([1000, 1000], 300) },
    },
    mapObjects: {
      shrines: {
        o7546: { mapAreaId: 'a1001', ...at('foggy'), tag: 'tagShrine' },
        o1517: { mapAreaId: 'a1002', ...at('burrwitch'), tag: 'tagShrine' },
        o1891: { mapAreaId: 'a2001', x: 1000, y: 1010, tag: 'tagShrine' },
      },
      superBosses: { o901: { mapAreaId: 'a2001', x: 990, y: 990, tag: 'tagCaveLord', type: 'Nemesis' } },
      bosses: {
        o501: { mapAreaId: 'a1001', ...at('foggy', 20, 5), tag: 'tagWarden', type: 'Hero' },
        o502: { mapAreaId: 'a1001', ...at('foggy', -20, 5), tag: 'tagWarden', type: 'Hero' },
        o503: { mapAreaId: 'a1001', ...at('foggy', 5, 30), tag: 'tagBane', type: 'Nemesis' },
        o504: { mapAreaId: 'a9999', x: 0, y: 0, tag: 'tagLost', type: 'Boss' },
      },
      oneshotChests: { o601: { mapAreaId: 'a1001', ...at('foggy', 40, 40), tag: 'tagChest', type: 'Large chest', difficulty: [3] } },
      loreNotes: { o701: { mapAreaId: 'a1001', ...at('foggy', -40, 40), tag: 'tagJournal' } },
      merchants: { o801: { mapAreaId: 'a1001', ...at('foggy', 0, -50), tag: 'tagSmith', professionTag: 'tagMerchant' } },
    },
    mapTransitions: {
      t1: { mapId: 'a79', ...at('foggy', 60, 60), tag: 'tagCaveMap', to: ['t2'] },
      t2: { mapId: 'a200', x: 1000, y: 1000, tag: 'tagWorld', to: ['t1'] },
      t3: { mapId: 'a79', ...at('burrwitch', 30, -30), tag: 'tagPassage', initiallyHidden: true, to: ['t4'] },
      t4: { mapId: 'a200', x: 1100, y: 1100, to: ['t3'] },
    },
  };
  return serviceTexts(data, en);
}

// The two script texts of the service for a world's data and English texts.
export function serviceTexts(data, en) {
  const pad = (s) => s + '\n/*' + ' '.repeat(12000) + '*/\n';
  return {
    data: pad(Object.entries(data).map(([k, v]) => `window.${k} = ${JSON.stringify(v)};`).join('\n')),
    en: pad(`var m_l10n_texts = {};\nm_l10n_texts = {"en": ${JSON.stringify(en)}};`),
  };
}

// The stand-in map service on a loopback port, serving `files` (the world
// above unless given); `base` is its map page. While set down it answers
// 503; `hits` counts the requests.
export async function startMapService(files = mapServiceFiles()) {
  let down = false;
  let hits = 0;
  const server = http.createServer((req, res) => {
    hits++;
    const body = down ? '' : { '/map/js/data.js': files.data, '/map/js/l10n/en.js': files.en }[req.url];
    res.writeHead(body ? 200 : down ? 503 : 404, { 'Content-Type': 'text/javascript' });
    res.end(body || '');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    base: `http://127.0.0.1:${server.address().port}/map/`,
    close: () => new Promise((r) => server.close(r)),
    setDown: (v) => { down = v; },
    hits: () => hits,
  };
}

const QUESTS = [
  { path: 'quests/mq_act1/q_cure.qst', uid: 0x1001, area: 'Foggy Bank', name: 'A Cure for the Crossing', tasks: [
    { uid: 0x11, name: 'Speak to Doctor Mel', desc: 'Find the doctor.', objectives: ['Talk to Mel'] },
    { uid: 0x12, name: 'Gather the Herbs', desc: 'Mel needs herbs{^n}from the {^y}marsh.', objectives: ['Gather 3 herbs', 'Return to Mel'], skill: 1 },
  ] },
  { path: 'quests/side/q_ring.qst', uid: 0x1002, area: 'Burrwitch Outskirts', name: 'The Lost Ring', tasks: [{ uid: 0x21, name: 'Find the ring', desc: '', objectives: [] }] },
  { path: 'quests/side/q_debts.qst', uid: 0x1003, area: 'Foggy Bank', name: 'Old Debts', tasks: [{ uid: 0x31, name: 'Pay up', desc: '', objectives: [] }] },
  { path: 'quests/bounties/b_wolves.qst', uid: 0x1004, area: 'Foggy Bank', name: 'Wolf Cull', tasks: [{ uid: 0x41, name: 'Cull', desc: '', objectives: [] }] },
  { path: 'quests/test/q_dev.qst', uid: 0x1005, area: 'Foggy Bank', name: 'Developer Quest', tasks: [{ uid: 0x51, name: 'Dev', desc: '', objectives: [] }] },
];

function questFile(q) {
  const strings = [q.area, q.name];
  const tasks = q.tasks.map((t) => {
    strings.push(t.name, t.desc, ...t.objectives);
    return {
      uid: t.uid,
      objectives: t.objectives.map((_, i) => ({ uid: i + 1, actions: i === 0 && t.skill ? [{ type: 15, args: [t.skill] }] : [] })),
    };
  });
  return encodeQst({ uid: q.uid, tasks, tables: [{ locale: 'enUS', strings }] });
}

// A game install folder: the database the companion looks for, Levels.arc and Quests.arc.
export function writeGame(dir) {
  put(path.join(dir, 'database/database.arz'), 'x');
  const world = encodeWorldMap({ levels: Object.values(LEVELS) });
  put(path.join(dir, 'resources/Levels.arc'), encodeArc({ entries: [
    { name: 'levels/other.txt', data: 'filler' },
    { name: 'levels/world001.map', data: world, partSize: 64 },
  ] }));
  // One entry that is no quest file at all, skipped.
  put(path.join(dir, 'resources/Quests.arc'), encodeArc({ entries: [
    ...QUESTS.map((q) => ({ name: q.path, data: questFile(q) })),
    { name: 'quests/readme.txt', data: 'not a quest' },
  ] }));
}

// Task states per quest uid: the cure in progress (first step done), debts done, the rest not started.
export const PROGRESS = encodeProgress({ blocks: [
  { id: 10, version: 4, tokens: ['MET_MEL'] },
  { id: 11, version: 4, quests: [
    { uid: 0x1001, tasks: [{ uid: 0x11, state: 3 }, { uid: 0x12, state: 2, inProgress: 1, objs: [1, 0] }] },
    { uid: 0x1002, tasks: [{ uid: 0x21, state: 0 }] },
    { uid: 0x1003, tasks: [{ uid: 0x31, state: 3 }] },
    { uid: 0x1004, tasks: [{ uid: 0x41, state: 0 }] },
  ] },
] });

// A map.fow whose newest region is `front`, explored over the given cells of each level.
export function fog(front, more = {}) {
  const cells = (list) => {
    const c = new Array(324).fill(0);
    for (const i of list) c[i] = 1;
    return c;
  };
  const regions = [{ name: LEVELS[front].file, cells: cells(more[front] || [0, 1, 2, 100, 170]) }];
  for (const [key, list] of Object.entries(more)) if (key !== front) regions.push({ name: LEVELS[key].file, cells: cells(list) });
  regions.push({ name: 'levels/unknown/elsewhere.lvl', cells: cells([5]) });
  return encodeFow({ regions });
}
