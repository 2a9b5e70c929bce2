// The map's geometry as the view draws it: outlines as SVG path data, the
// part of the map that holds anything, and the view (a centre in map
// pixels and a zoom over the fitted scale) turned into a view box, moved
// and zoomed. Pure.
export const MAX_ZOOM = 48;
const MARGIN = 0.04;  // of the extent, around what the map holds

// An outline (rings, each a run of x, y pairs) as path data, each vertex
// rounded to whole map pixels and repeats dropped; the even-odd rule fills it
// as the map lookups read it. A vertex that isn't a pair of finite numbers is skipped.
export function outlinePath(poly) {
  let d = '';
  for (const ring of poly) {
    let out = '';
    let n = 0;
    let px = NaN;
    let py = NaN;
    for (let i = 0; i < ring.length; i += 2) {
      if (!Number.isFinite(ring[i]) || !Number.isFinite(ring[i + 1])) continue;
      const x = Math.round(ring[i]);
      const y = Math.round(ring[i + 1]);
      if (x === px && y === py) continue;
      out += (n ? ' ' : 'M') + x + ' ' + y;
      px = x;
      py = y;
      n++;
    }
    if (n >= 3) d += out + 'Z';
  }
  return d;
}

// [x0, y0, x1, y1]: the outlines of the map and the given points, with a
// margin; the map's own rectangle when it holds neither.
export function extentOf(map, points) {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  const add = (x, y) => {
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  };
  for (const { exact } of map.outlines?.shaped || []) if (exact) { add(exact[0], exact[1]); add(exact[2], exact[3]); }
  for (const p of points) if (Number.isFinite(p.x) && Number.isFinite(p.y)) add(p.x, p.y);
  if (!Number.isFinite(x0)) return [0, 0, map.w || 1, map.h || 1];
  const m = Math.max(x1 - x0, y1 - y0, 1) * MARGIN;
  return [x0 - m, y0 - m, x1 + m, y1 + m];
}

// Screen pixels per map pixel with the whole extent in a w × h view.
export const fitScale = (ext, w, h) => Math.min(w / (ext[2] - ext[0]), h / (ext[3] - ext[1]));

export const fitView = (ext) => ({ cx: (ext[0] + ext[2]) / 2, cy: (ext[1] + ext[3]) / 2, zoom: 1 });

// Zoom within [1, MAX_ZOOM], the centre within the extent.
export function clampView(v, ext) {
  const zoom = Math.min(MAX_ZOOM, Math.max(1, Number(v.zoom) || 1));
  const clamp = (a, lo, hi) => (Number.isFinite(a) ? Math.min(hi, Math.max(lo, a)) : (lo + hi) / 2);
  return { cx: clamp(v.cx, ext[0], ext[2]), cy: clamp(v.cy, ext[1], ext[3]), zoom };
}

// [x, y, width, height] of the map shown in a w × h view.
export function viewBox(v, ext, w, h) {
  const k = fitScale(ext, w, h) * v.zoom;
  return [v.cx - w / 2 / k, v.cy - h / 2 / k, w / k, h / k];
}

// Moved by (dx, dy) screen pixels: the map follows the pointer.
export function panBy(v, dx, dy, ext, w, h) {
  const k = fitScale(ext, w, h) * v.zoom;
  return clampView({ cx: v.cx - dx / k, cy: v.cy - dy / k, zoom: v.zoom }, ext);
}

// Zoomed by `factor` around the screen point (sx, sy), which keeps the map
// point under it.
export function zoomAt(v, factor, sx, sy, ext, w, h) {
  const fit = fitScale(ext, w, h);
  const k = fit * v.zoom;
  const zoom = Math.min(MAX_ZOOM, Math.max(1, v.zoom * factor));
  const k2 = fit * zoom;
  const mx = v.cx + (sx - w / 2) / k;
  const my = v.cy + (sy - h / 2) / k;
  return clampView({ cx: mx - (sx - w / 2) / k2, cy: my - (sy - h / 2) / k2, zoom }, ext);
}
