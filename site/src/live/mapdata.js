// The outside map service's data: maps, areas with their outlines, objects,
// cave entries and the points where underground maps open onto the
// overworld. Pure functions over the two relayed script texts; nothing of
// those scripts is ever run.
import { boxGrid, firstAreaAt, gridCell, indexOutlines, nearestOutlineArea } from './outlines.js';

export const OVERWORLD = 'a79';

// The values a script assigns to the given names (`window.maps = {...}` or
// `var m_l10n_texts = {...}`), read as JSON; of several assignments the last
// that reads counts. A name that is missing or whose value isn't JSON is left
// out. Text inside a value read is never taken for an assignment.
export function scriptValues(text, names) {
  const out = {};
  if (!names.length) return out;
  const alts = [...names].sort((a, b) => b.length - a.length).map((n) => n.replace(/[.$]/g, '\\$&'));
  const found = [...text.matchAll(new RegExp('(?:^|[^\\w$.])(?:window\\.)?(' + alts.join('|') + ')\\s*=\\s*', 'g'))];
  let after = 0;
  found.forEach((m, k) => {
    if (m.index < after) return;
    const value = readValue(text, m.index + m[0].length, k + 1 < found.length ? found[k + 1].index : text.length);
    if (!value) return;
    out[m[1]] = value.json;
    after = value.end;
  });
  return out;
}

// The bracketed JSON value starting at `at`, and where it ends; null when
// there is none. Most often it is everything up to `next` (the next
// assignment found) less a closing ";" and white space, which JSON.parse
// takes whole: the text is then read once, by JSON.parse alone.
function readValue(text, at, next) {
  if (text[at] !== '{' && text[at] !== '[') return null;
  const parsed = (end) => {
    try {
      return end < 0 ? null : { json: JSON.parse(text.slice(at, end)), end };
    } catch {
      return null;
    }
  };
  let end = next;
  while (end > at && /[\s;]/.test(text[end - 1])) end--;
  return parsed(end) || parsed(valueEnd(text, at));
}

// Where the bracketed value starting at `at` ends (after its closing bracket); -1 when it doesn't.
function valueEnd(text, at) {
  let depth = 0;
  for (let i = at; i < text.length; i++) {
    const ch = text.charCodeAt(i);
    if (ch === 34 || ch === 39) {  // " '
      for (i++; i < text.length && text.charCodeAt(i) !== ch; i++) if (text.charCodeAt(i) === 92) i++;  // \
    } else if (ch === 123 || ch === 91) {  // { [
      depth++;
    } else if ((ch === 125 || ch === 93) && --depth === 0) {  // } ]
      return i + 1;
    }
  }
  return -1;
}

// Kept object categories, in the order they are added, and their kinds.
const CATEGORIES = [
  ['shrines', 'shrine'], ['superBosses', 'superboss'], ['bosses', 'boss'], ['bounties', 'bounty'], ['levers', 'lever'],
  ['oneshotChests', 'oneshot'], ['lockedChests', 'locked'], ['chests', 'chest'], ['troves', 'trove'],
  ['roguelikeChests', 'roguelike'], ['loreNotes', 'lore'], ['rifts', 'rift'], ['totems', 'totem'],
  ['rogueDungeons', 'dungeon'], ['merchants', 'npc'], ['smiths', 'npc'], ['smugglers', 'npc'], ['spiritGuides', 'npc'],
  ['inventors', 'npc'], ['illusionists', 'npc'], ['ascensionAltars', 'npc'], ['cauldrons', 'npc'],
  ['repairSites', 'npc'], ['detonationSites', 'npc'],
];

// An outline as a list of rings, each a run of x, y pairs (a coordinate that
// isn't a number is NaN); a single ring is accepted too, a ring of fewer
// than 3 vertices dropped. The companion's compact form holds them so.
function rings(polygon) {
  if (!Array.isArray(polygon) || !polygon.length) return [];
  const list = Array.isArray(polygon[0]) && typeof polygon[0][0] === 'number' ? [polygon] : polygon;
  const out = [];
  for (const r of list) {
    if (!Array.isArray(r) || r.length < 3) continue;
    const ring = new Float64Array(2 * r.length).fill(NaN);
    for (let i = 0; i < r.length; i++) {
      const v = r[i];
      if (!Array.isArray(v)) continue;
      if (typeof v[0] === 'number') ring[2 * i] = v[0];
      if (typeof v[1] === 'number') ring[2 * i + 1] = v[1];
    }
    out.push(ring);
  }
  return out;
}

// The outlines of the outside data's `mapAreaShapes`, by area id.
const shapesOf = (data) => {
  const shapes = data.mapAreaShapes || {};
  return (id) => rings(shapes[id] && shapes[id].polygon);
};

// The model of the outside data's values; `outline` gives an area's rings.
export function buildMapData(data, en, outline = shapesOf(data)) {
  const text = (tag) => {
    const t = tag && typeof en[tag] === 'string' ? en[tag].replace(/\s+$/, '') : '';
    return t || tag || '';
  };
  const md = { maps: {}, mapList: [], areas: {}, areaList: [], index: {}, entrance: {} };
  for (const [id, m] of Object.entries(data.maps || {})) {
    const map = { id, name: text((m.names || [])[0]), x: +m.x || 0, y: +m.y || 0, w: +m.sizeX || 0, h: +m.sizeY || 0, areas: [] };
    md.maps[id] = map;
    md.mapList.push(map);
  }
  for (const [id, a] of Object.entries(data.mapAreas || {})) {
    const map = md.maps[a.mapId];
    if (!map) continue;
    const area = { id, map: a.mapId, name: text(a.tag), x: +a.x || 0, y: +a.y || 0, size: +a.size || 0,
      poly: outline(id), objs: [], caves: [] };
    md.areas[id] = area;
    md.areaList.push(area);
    map.areas.push(area);
  }
  for (const map of md.mapList) indexOutlines(map);
  indexUnderground(md);
  for (const [cat, kind] of CATEGORIES) {
    for (const [id, o] of Object.entries((data.mapObjects || {})[cat] || {})) {
      const area = md.areas[o.mapAreaId];
      if (!area) continue;
      const obj = { t: kind, id, x: +o.x || 0, y: +o.y || 0, map: area.map, n: text(o.tag), k: o.type || '' };
      if (Array.isArray(o.difficulty) && o.difficulty.length < 3) obj.d = o.difficulty;
      if (o.professionTag) obj.prof = text(o.professionTag);
      area.objs.push(obj);
    }
  }
  const trans = data.mapTransitions || {};
  const incoming = {};
  for (const [id, t] of Object.entries(trans)) {
    const area = areaOfMapAt(md, t.mapId, +t.x, +t.y);
    const targets = [];
    for (const to of t.to || []) {
      const m = trans[to] && trans[to].mapId;
      if (m && m !== t.mapId && md.maps[m] && !targets.includes(m)) targets.push(m);
    }
    for (const m of targets) (incoming[m] ||= []).push(t);
    if (!area) continue;
    if (t.initiallyHidden) area.objs.push({ t: 'secret', id, n: t.tag && en[t.tag] ? text(t.tag) : 'Hidden passage' });
    for (const m of targets) area.caves.push({ map: m, id, n: md.maps[m].name, hidden: !!t.initiallyHidden });
  }
  const ow = md.maps[OVERWORLD];
  for (const map of md.mapList) {
    if (map.id === OVERWORLD || !ow) continue;
    const seen = new Set([map.id]);
    let frontier = [map.id];
    for (let step = 0; step < 8 && frontier.length; step++) {
      const next = [];
      let found = false;
      for (const m of frontier) {
        for (const t of incoming[m] || []) {
          if (t.mapId === OVERWORLD) {
            md.entrance[map.id] = [ow.x + +t.x, ow.y + +t.y];
            found = true;
            break;
          }
          if (!seen.has(t.mapId)) {
            seen.add(t.mapId);
            next.push(t.mapId);
          }
        }
      }
      if (found) break;
      frontier = next;
    }
  }
  for (const a of md.areaList) for (const o of a.objs) md.index[o.id] = o;
  return md;
}

const DATA_NAMES = ['maps', 'mapAreas', 'mapAreaShapes', 'mapObjects', 'mapTransitions'];
const TEXT_NAMES = ['m_l10n_texts', 'm_l10n_texts.en'];

// The model of the two scripts' values; map data without areas fails with a reason.
function modelOf(data, texts, outline) {
  const en = (texts.m_l10n_texts && texts.m_l10n_texts.en) || texts['m_l10n_texts.en'] || {};
  const md = buildMapData(data, en, outline);
  if (!md.areaList.length) throw new Error('the map data holds no areas');
  return md;
}

// The map data from the two relayed texts, `{ data, en }`.
export function mapDataFromTexts(texts) {
  const data = scriptValues(texts.data, DATA_NAMES);
  return modelOf(data, scriptValues(texts.en, TEXT_NAMES), shapesOf(data));
}

// The map data from the companion's compact form of the same texts (an
// ArrayBuffer; its layout is told in companion/page/map_model.h): the values
// read as JSON, but the outlines, which are views into the run of doubles
// that follows, read as it is (this machine's byte order, little-endian on
// every system the companion runs on). Damaged bytes fail with a reason.
export function mapDataFromModel(bytes) {
  let values;
  const outlines = new Map();
  try {
    const head = new DataView(bytes, 0, 8);
    if (head.getUint32(0) !== 0x434b4d31) throw new Error();  // "CKM1"
    const n = head.getUint32(4, true);
    const at = Math.ceil((8 + n) / 8) * 8;
    if ((bytes.byteLength - at) % 8 !== 0) throw new Error();
    values = JSON.parse(new TextDecoder().decode(new Uint8Array(bytes, 8, n)));
    const coords = new Float64Array(bytes, at, (bytes.byteLength - at) / 8);
    let used = 0;
    for (const [id, ...counts] of values.rings) outlines.set(id, counts.map((c) => coords.subarray(used, (used += 2 * c))));
    if (used !== coords.length) throw new Error();
  } catch {
    throw new Error("the companion's map data is damaged");
  }
  return modelOf(values.data, values.en, (id) => outlines.get(id) || []);
}

// The first area of a map (data order) whose outline holds the point (within the map).
export function areaOfMapAt(md, mapId, x, y) {
  const map = md.maps[mapId];
  return map ? firstAreaAt(map, x, y) : null;
}

// The far edges are outside.
export function inMapRect(map, gx, gy) {
  return gx >= map.x && gy >= map.y && gx < map.x + map.w && gy < map.y + map.h;
}

// The underground maps' rectangles on a grid, as the areas of a map have
// theirs (a rectangle that isn't finite is in every cell): kept as `under`.
function indexUnderground(md) {
  const maps = md.mapList.filter((m) => m.id !== OVERWORLD);
  const box = (m) => {
    const b = [m.x, m.y, m.x + m.w, m.y + m.h];
    return b.every(Number.isFinite) ? b : null;
  };
  md.under = { maps, ...boxGrid(maps.map(box)) };
}

// The underground maps (data order) whose rectangle holds the global point.
export function undergroundMapsAt(md, gx, gy) {
  const out = [];
  const cell = gridCell(md.under, gx, gy);
  for (let i = 0; i < cell.length; i++) if (inMapRect(md.under.maps[cell[i]], gx, gy)) out.push(md.under.maps[cell[i]]);
  return out;
}

// The area at a global pixel point; `ug` when the point came from an underground level.
export function areaAt(md, gx, gy, ug) {
  if (!ug) {
    const ow = md.maps[OVERWORLD];
    return ow ? areaOfMapAt(md, OVERWORLD, gx - ow.x, gy - ow.y) : null;
  }
  const maps = undergroundMapsAt(md, gx, gy);
  for (let i = 0; i < maps.length; i++) {
    const a = firstAreaAt(maps[i], gx - maps[i].x, gy - maps[i].y);
    if (a) return a;
  }
  return maps.length ? nearestOutlineArea(maps, gx, gy) : null;
}

export function largestArea(md, mapId) {
  const map = md.maps[mapId];
  if (!map || !map.areas.length) return null;
  return map.areas.reduce((best, a) => (a.size > best.size ? a : best));
}
