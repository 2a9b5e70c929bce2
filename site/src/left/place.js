// Which maps the view offers and where each shrine stands on one of them,
// from the relayed map data. A shrine inside a cave stands on the
// overworld at its cave's entrance (where the tracker's map card points
// too) and at its own place on the cave's map. Pure.
import { OVERWORLD } from '../live/mapdata.js';
import { shrinePlace } from '../live/shrine-place.js';

// The overworld first (when the data has one), then every other map that
// holds one of the shrines, by name.
export function pickerMaps(md, shrines) {
  const held = new Set();
  for (const s of shrines) {
    const p = shrinePlace(md, s);
    if (p && p.map !== OVERWORLD) held.add(p.map);
  }
  const caves = [...held].map((id) => md.maps[id]).sort((a, b) => a.name.localeCompare(b.name) || a.id.localeCompare(b.id));
  return md.maps[OVERWORLD] ? [md.maps[OVERWORLD], ...caves] : caves;
}

// The shrines on the map `mapId`: `drawn` ({ s, x, y within the map, cave:
// the map id of the cave it lies in when drawn at the cave's entrance, else
// ''}), `elsewhere` (on the overworld: shrines of a cave whose entrance the
// data doesn't tell, with their map), `unplaced` (shrines the data has no
// place for at all).
export function placeOn(md, mapId, shrines) {
  const map = md.maps[mapId];
  const out = { drawn: [], elsewhere: [], unplaced: [] };
  for (const s of shrines) {
    const p = shrinePlace(md, s);
    if (!p) out.unplaced.push(s);
    else if (p.map === mapId) out.drawn.push({ s, x: p.g[0] - map.x, y: p.g[1] - map.y, cave: '' });
    else if (mapId !== OVERWORLD) continue;
    else if (p.entered) out.drawn.push({ s, x: p.act[0] - map.x, y: p.act[1] - map.y, cave: p.map });
    else out.elsewhere.push({ s, map: p.map });
  }
  return out;
}
