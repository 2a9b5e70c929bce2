// Where a devotion shrine lies in the map data: its map object, its area,
// its global point, and the point it stands for on the overworld (a shrine
// off the overworld stands at its map's entrance there). Pure; computed
// once per shrine and map data.
import { OVERWORLD, areaOfMapAt } from './mapdata.js';
import { nearestOutlineArea } from './outlines.js';

const places = new WeakMap();

// The shrine objects by id: the object index holds every kind, and an id
// may name another kind of object too.
function shrineObjects(md) {
  const out = {};
  for (const a of md.areaList) for (const o of a.objs) if (o.t === 'shrine') out[o.id] = o;
  return out;
}

// { map, area (id or ''), g: [gx, gy], act: [gx, gy] on the overworld or
// the shrine's own point when its map has no known entrance, entered: true
// when `act` is an entrance }, or null when the data has no such shrine.
export function shrinePlace(md, s) {
  let cache = places.get(md);
  if (!cache) places.set(md, (cache = { objs: shrineObjects(md), at: {} }));
  if (s.id in cache.at) return cache.at[s.id];
  const o = cache.objs['o' + s.id];
  let place = null;
  if (o && md.maps[o.map]) {
    const map = md.maps[o.map];
    const area = areaOfMapAt(md, o.map, o.x, o.y) || nearestOutlineArea([map], map.x + o.x, map.y + o.y);
    const g = [map.x + o.x, map.y + o.y];
    const door = o.map === OVERWORLD ? null : md.entrance[o.map];
    place = { map: o.map, area: area ? area.id : '', g, act: door || g, entered: !!door };
  }
  cache.at[s.id] = place;
  return place;
}
