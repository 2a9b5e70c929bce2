// Where the character is, from fog-of-war reads: the areas of the cells that
// were newly uncovered get a vote each.
import { FOG_CELLS, cellCentre, isUnderground, levelToGlobal } from './world.js';
import { areaAt, largestArea, undergroundMapsAt } from './mapdata.js';

export function explored(cells) {
  const out = [];
  if (cells) for (let i = 0; i < cells.length; i++) if (cells[i] > 0) out.push(i);
  return out;
}

// Counts votes by area; the most votes wins, ties to the area voted for first.
function ballot() {
  const votes = new Map();
  return {
    vote(md, levels, region, i) {
      const lv = levels[region];
      if (!lv) return false;
      const g = cellCentre(lv[0], lv[1], i);
      const a = areaAt(md, g[0], g[1], isUnderground(region));
      if (a) votes.set(a.id, (votes.get(a.id) || 0) + 1);
      return !!a;
    },
    get cast() {
      return votes.size > 0;
    },
    winner() {
      let best = '';
      let most = 0;
      for (const [id, n] of votes) if (n > most) [best, most] = [id, n];
      return best;
    },
  };
}

// The area id a fog read places the character in, or ''. `prev` is the
// previous read of this character and difficulty (or null); `regionCells`
// gets every region's cells for areaForRegion.
export function locate(md, levels, regions, prev, regionCells) {
  const b = ballot();
  if (prev) {
    for (const r of regions) {
      const before = prev.cells[r.name];
      if (!r.cells) continue;
      for (let i = 0; i < r.cells.length; i++) {
        if (r.cells[i] > 0 && (!before || r.cells[i] > (before[i] || 0))) b.vote(md, levels, r.name, i);
      }
    }
  }
  const front = regions.length ? regions[0].name : '';
  if (!b.cast && (!prev || front !== prev.front)) {
    const first = regions.find((r) => levels[r.name] && explored(r.cells).length);
    if (first) for (const i of explored(first.cells)) b.vote(md, levels, first.name, i);
  }
  const cells = {};
  for (const r of regions) {
    if (r.cells) cells[r.name] = r.cells;
    if (r.cells) regionCells[r.name] = r.cells;
  }
  return { area: b.winner(), read: { front, cells } };
}

// The area of a live region, cached by region and number of explored cells.
export function areaForRegion(md, levels, region, regionCells, cache) {
  const cells = regionCells[region];
  const open = cells && cells.length === FOG_CELLS ? explored(cells) : null;
  const key = region + '|' + (cells ? explored(cells).length : -1);
  if (key in cache) return cache[key];
  let found = '';
  const lv = levels[region];
  if (lv) {
    const b = ballot();
    const list = open || Array.from({ length: FOG_CELLS }, (_, i) => i);
    for (const i of list) b.vote(md, levels, region, i);
    found = b.winner();
    if (!found && isUnderground(region)) {
      const [gx, gy] = levelToGlobal(lv[0], lv[1]);
      const maps = undergroundMapsAt(md, gx, gy);
      maps.sort((a, b2) => a.w * a.h - b2.w * b2.h);
      const a = maps.length ? largestArea(md, maps[0].id) : null;
      found = a ? a.id : '';
    }
  }
  cache[key] = found;
  return found;
}
