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
  map.outlines = { shaped, ...boxGrid(shaped.map((s) => s.box)) };
}

// The first area of the map (data order) whose outline holds the point (within the map).
export function firstAreaAt(map, x, y) {
  const ix = map.outlines;
  for (const k of gridCell(ix, x, y)) {
    const { area, box } = ix.shaped[k];
    if (box && !(x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3])) continue;
    if (inOutline(area.poly, x, y)) return area;
  }
  return null;
}

// The area among `maps` with the outline vertex nearest to the global point
// (the first found on equal distance). An area whose box lies farther than
// the best vertex so far can't hold a nearer one and is passed over; the
// margin keeps rounding from passing over one that could.
export function nearestOutlineArea(maps, gx, gy) {
  let best = null;
  let bestD = Infinity;
  for (const map of maps) {
    for (const { area, exact } of map.outlines.shaped) {
      if (exact) {
        const dx = Math.max(map.x + exact[0] - gx, gx - (map.x + exact[2]), 0);
        const dy = Math.max(map.y + exact[1] - gy, gy - (map.y + exact[3]), 0);
        if ((dx ** 2 + dy ** 2) * (1 - 1e-9) > bestD) continue;
      }
      // Indexed loops: this runs for every fog cell of a cave level, often before it is compiled.
      for (let r = 0; r < area.poly.length; r++) {
        const ring = area.poly[r];
        for (let i = 0; i < ring.length; i += 2) {
          const dx = map.x + ring[i] - gx;
          const dy = map.y + ring[i + 1] - gy;
          const d = dx * dx + dy * dy;
          if (d < bestD) {
            bestD = d;
            best = area;
          }
        }
      }
    }
  }
  return best;
}
