// Area outlines (rings as runs of x, y pairs) as the map lookups use them: the even-odd rule, and an index
// per map (each outline's bounding box, and a grid of cells listing the areas
// whose box overlaps the cell) so that a point is tested against the few
// outlines near it instead of all of them. The index only narrows the search:
// candidates keep data order and the even-odd rule still decides, so every
// answer is the one the plain scan over all areas gives.

// Even-odd rule over all rings together (each a run of x, y pairs). An edge
// with a vertex that isn't a number crosses nothing.
function inOutline(poly, x, y) {
  let inside = false;
  for (let r = 0; r < poly.length; r++) {
    const ring = poly[r];
    for (let i = 0, j = ring.length - 2; i < ring.length; j = i, i += 2) {
      const yi = ring[i + 1];
      const yj = ring[j + 1];
      if ((yi > y) !== (yj > y) && x < ((ring[j] - ring[i]) * (y - yi)) / (yj - yi) + ring[i]) inside = !inside;
    }
  }
  return inside;
}

// The extremes of an outline's vertices, or null when a coordinate isn't a
// finite number (such an outline is never ruled out by its box).
function extremes(poly) {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (let r = 0; r < poly.length; r++) {
    const ring = poly[r];
    for (let i = 0; i < ring.length; i += 2) {
      const x = ring[i];
      const y = ring[i + 1];
      // x - x is 0 only for a finite number.
      if (x - x !== 0 || y - y !== 0) return null;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  return [x0, y0, x1, y1];
}

// The edge crossing of the even-odd rule is computed in floating point and
// may land a few units in the last place beyond the outermost vertex: the
// box a point must lie in is widened by far more than that.
const PAD = 1e-6;

const cellOf = (v, v0, size, n) => Math.min(n - 1, Math.max(0, Math.floor((v - v0) / size)));

// A grid over boxes [x0, y0, x1, y1] (null: a box that can't rule a point
// out): about one square cell per box over the boxes' union, each cell
// listing in order the boxes that overlap it; `loose`, the null ones.
export function boxGrid(boxes) {
  const loose = [];
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  boxes.forEach((box, k) => {
    if (!box) {
      loose.push(k);
      return;
    }
    x0 = Math.min(x0, box[0]);
    y0 = Math.min(y0, box[1]);
    x1 = Math.max(x1, box[2]);
    y1 = Math.max(y1, box[3]);
  });
  const side = Math.max(1, Math.ceil(Math.sqrt(boxes.length)));
  const size = x1 > x0 || y1 > y0 ? Math.max(x1 - x0, y1 - y0) / side : 1;
  const cols = Number.isFinite(x0) ? Math.max(1, Math.min(side, Math.floor((x1 - x0) / size) + 1)) : 1;
  const rows = Number.isFinite(y0) ? Math.max(1, Math.min(side, Math.floor((y1 - y0) / size) + 1)) : 1;
  const cells = Array.from({ length: cols * rows }, () => []);
  // Order within every cell: boxes are added in turn.
  boxes.forEach((box, k) => {
    if (!box) {
      for (const c of cells) c.push(k);
      return;
    }
    const cx0 = cellOf(box[0], x0, size, cols);
    const cx1 = cellOf(box[2], x0, size, cols);
    const cy0 = cellOf(box[1], y0, size, rows);
    const cy1 = cellOf(box[3], y0, size, rows);
    for (let cy = cy0; cy <= cy1; cy++) for (let cx = cx0; cx <= cx1; cx++) cells[cy * cols + cx].push(k);
  });
  return { loose, x0, y0, size, cols, rows, cells };
}

// The boxes of the grid's cell at the point, in order (a superset of those holding it).
export function gridCell(g, x, y) {
  const cell = Number.isFinite(g.x0)
    ? g.cells[cellOf(y, g.y0, g.size, g.rows) * g.cols + cellOf(x, g.x0, g.size, g.cols)]
    : g.loose;
  return cell || [];
}

// Indexes the areas of one map (their `poly` set); kept on the map as `outlines`.
export function indexOutlines(map) {
  const shaped = [];
  for (const a of map.areas) {
    if (!a.poly.length) continue;
    const e = extremes(a.poly);
    shaped.push({ area: a, exact: e, box: e && [e[0] - PAD, e[1] - PAD, e[2] + PAD, e[3] + PAD] });
  }
  map.outlines = { shaped, ...boxGrid(shaped.map((s) => s.box)), near: null };
}

// The first area of the map (data order) whose outline holds the point (within the map).
// Indexed loops here and below: these run for every fog cell, often before they are compiled.
export function firstAreaAt(map, x, y) {
  const ix = map.outlines;
  const cell = gridCell(ix, x, y);
  for (let i = 0; i < cell.length; i++) {
    const { area, box } = ix.shaped[cell[i]];
    if (box && !(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3])) continue;
    if (inOutline(area.poly, x, y)) return area;
  }
  return null;
}

// The finite outline vertices of a map, numbered in data order (areas,
// rings, vertices), with their areas, on a grid of about one per cell: built when a
// point of the map first asks for its nearest vertex, and kept in the map's
// index as `near`, with the regions asked for (`regionAt`) by cell.
function vertexGrid(map) {
  const ix = map.outlines;
  if (ix.near) return ix.near;
  const xs = [];
  const ys = [];
  const areas = [];
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const { area } of ix.shaped) {
    for (let r = 0; r < area.poly.length; r++) {
      const ring = area.poly[r];
      for (let i = 0; i < ring.length; i += 2) {
        const x = ring[i];
        const y = ring[i + 1];
        if (x - x !== 0 || y - y !== 0) continue;  // never nearer than anything
        xs.push(x);
        ys.push(y);
        areas.push(area);
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  const side = Math.max(1, Math.ceil(Math.sqrt(xs.length)));
  const size = x1 > x0 || y1 > y0 ? Math.max(x1 - x0, y1 - y0) / side : 1;
  const cols = Math.max(1, Math.min(side, Math.floor((x1 - x0) / size) + 1));
  const rows = Math.max(1, Math.min(side, Math.floor((y1 - y0) / size) + 1));
  const cells = Array.from({ length: xs.length ? cols * rows : 0 }, () => []);
  for (let k = 0; k < xs.length; k++) cells[cellOf(ys[k], y0, size, rows) * cols + cellOf(xs[k], x0, size, cols)].push(k);
  ix.near = { xs, ys, areas, x0, y0, size, cols, rows, cells, regions: [] };
  return ix.near;
}

// A square (x0, y0, side) with the vertices of `from` that can be nearest to
// a point in it: none lies farther from the whole square than `reach`, the
// least farthest distance of a vertex to it, which bounds every point's
// nearest distance. `only`: their area, when they are all one area's.
// `slack` widens the square for rounding.
function region(g, x0, y0, side, from, slack) {
  const { xs, ys } = g;
  const cx0 = x0 - slack;
  const cy0 = y0 - slack;
  const cx1 = x0 + side + slack;
  const cy1 = y0 + side + slack;
  const mx = x0 + side / 2;
  const my = y0 + side / 2;
  // Plain comparisons: this runs for the first points of a cave level, before anything is compiled.
  let reach = Infinity;
  for (let i = 0; i < from.length; i++) {
    const k = from[i];
    const dx = xs[k] < mx ? cx1 - xs[k] : xs[k] - cx0;
    const dy = ys[k] < my ? cy1 - ys[k] : ys[k] - cy0;
    const d = dx * dx + dy * dy;
    if (d < reach) reach = d;
  }
  const list = [];
  let only = g.areas[from[0]];
  for (let i = 0; i < from.length; i++) {
    const k = from[i];
    const dx = xs[k] < cx0 ? cx0 - xs[k] : xs[k] > cx1 ? xs[k] - cx1 : 0;
    const dy = ys[k] < cy0 ? cy0 - ys[k] : ys[k] > cy1 ? ys[k] - cy1 : 0;
    if (dx * dx + dy * dy > reach) continue;
    list.push(k);
    if (g.areas[k] !== only) only = null;
  }
  return { x0, y0, side, list, only, reach, kids: null };
}

// The region of the grid's cell c, out of the vertices near it: the nearest
// rings of cells that hold one bound the reach, and the rings as far as that
// hold every vertex that can be nearest to a point of the cell.
function cellRegion(g, c, slack) {
  const px = c % g.cols;
  const py = Math.floor(c / g.cols);
  const x0 = g.x0 + px * g.size - slack;
  const y0 = g.y0 + py * g.size - slack;
  const x1 = x0 + g.size + 2 * slack;
  const y1 = y0 + g.size + 2 * slack;
  const { xs, ys } = g;
  const near = [];
  // Every vertex of the ring r's cells, or only those within the reach.
  const add = (r, reach) => {
    const ring = ringCells(g, px, py, r);
    for (let j = 0; j < ring.length; j++) {
      for (let i = 0; i < ring[j].length; i++) {
        const k = ring[j][i];
        const dx = xs[k] < x0 ? x0 - xs[k] : xs[k] > x1 ? xs[k] - x1 : 0;
        const dy = ys[k] < y0 ? y0 - ys[k] : ys[k] > y1 ? ys[k] - y1 : 0;
        if (dx * dx + dy * dy <= reach) near.push(k);
      }
    }
  };
  let r = 0;
  for (; !near.length; r++) add(r, Infinity);
  add(r, Infinity);
  const { reach } = region(g, x0 + slack, y0 + slack, g.size, near, slack);
  const far = Math.min(Math.max(g.cols, g.rows), Math.ceil((Math.sqrt(reach) + slack) / g.size) + 1);
  while (++r <= far) add(r, reach);
  return region(g, x0 + slack, y0 + slack, g.size, near, slack);
}

// The smallest region kept for the point (local to the map) within the
// grid's cell c: a cell's region is split in four while its vertices are of
// more than one area and more than a few, down to an eighth of a cell.
function regionAt(g, c, lx, ly, slack) {
  let r = (g.regions[c] ||= cellRegion(g, c, slack));
  while (!r.only && r.list.length > 8 && r.side > g.size / 8) {
    const half = r.side / 2;
    const right = lx >= r.x0 + half ? 1 : 0;
    const below = ly >= r.y0 + half ? 1 : 0;
    r.kids ||= [];
    r = (r.kids[below * 2 + right] ||= region(g, r.x0 + right * half, r.y0 + below * half, half, r.list, slack));
  }
  return r;
}

// The area among `maps` with the outline vertex nearest to the global point
// (the first in data order on equal distance), as a scan over every vertex
// finds it. A point within a map's vertices is tested against the vertices
// of its region (none when they are one area's and there is one map); one
// outside them visits the grid by rings of cells around the nearest cell
// until a ring lies farther than the best vertex so far. The slack, far more
// than the rounding of the coordinates at hand, keeps either from leaving
// out a vertex that could be nearer.
export function nearestOutlineArea(maps, gx, gy) {
  let best = null;
  let bestD = Infinity;
  for (let m = 0; m < maps.length; m++) {
    const map = maps[m];
    const g = vertexGrid(map);
    if (!g.cells.length) continue;
    const { xs, ys, areas } = g;
    const { x: ox, y: oy } = map;
    const lx = gx - ox;
    const ly = gy - oy;
    const px = cellOf(lx, g.x0, g.size, g.cols);
    const py = cellOf(ly, g.y0, g.size, g.rows);
    const slack = 1e-9 * (Math.abs(gx) + Math.abs(gy) + Math.abs(ox) + Math.abs(oy) + g.size);
    const within = lx >= g.x0 && ly >= g.y0 && lx <= g.x0 + g.cols * g.size && ly <= g.y0 + g.rows * g.size;
    // The point's region's vertices, or every cell's by rings around the nearest one.
    const near = within ? regionAt(g, py * g.cols + px, lx, ly, slack) : null;
    if (near && near.only && maps.length === 1) return near.only;
    const lists = near && [near.list];
    // The best vertex's place in this map's data order; -1 while it lies in an earlier map, which wins ties.
    let bestK = -1;
    for (let r = 0; r <= (within ? 0 : Math.max(g.cols, g.rows)); r++) {
      const gap = (r - 1) * g.size - slack;
      if (gap > 0 && gap * gap > bestD) break;
      const ring = lists || ringCells(g, px, py, r);
      for (let j = 0; j < ring.length; j++) {
        const list = ring[j];
        for (let i = 0; i < list.length; i++) {
          const k = list[i];
          const dx = ox + xs[k] - gx;
          const dy = oy + ys[k] - gy;
          const d = dx * dx + dy * dy;
          if (d < bestD || (d === bestD && k < bestK)) {
            bestD = d;
            best = areas[k];
            bestK = k;
          }
        }
      }
    }
  }
  return best;
}

// The vertex lists of the grid's cells at ring r (Chebyshev distance) around cell (px, py).
function ringCells(g, px, py, r) {
  const out = [];
  const add = (cx, cy) => {
    if (cx >= 0 && cy >= 0 && cx < g.cols && cy < g.rows) out.push(g.cells[cy * g.cols + cx]);
  };
  if (r === 0) add(px, py);
  for (let c = -r; r > 0 && c <= r; c++) {
    add(px + c, py - r);
    add(px + c, py + r);
  }
  for (let c = 1 - r; c < r; c++) {
    add(px - r, py + c);
    add(px + r, py + c);
  }
  return out;
}
