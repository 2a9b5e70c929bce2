// Moving and zooming the map by mouse, touch and keys. The view itself is
// the caller's (`view()`, `extent()` and `size()` read it, `show(v)` draws
// a new one, at most once a frame; `done(v)` once a gesture ends, to keep
// it); `pick(id)` is a marker tapped, clicked or pressed with Enter.
import { fitView, panBy, zoomAt } from './geometry.js';

const TAP = 5;           // screen pixels a press may move and still be a tap
const WHEEL = 0.0018;    // zoom per wheel pixel
const KEY_ZOOM = 1.6;
const KEY_PAN = 0.15;    // of the view's size

export function bindPanZoom(el, { view, extent, size, show, done, pick }) {
  const pointers = new Map();
  let moved = 0;
  let pressed = '';
  let wheelEnd = 0;
  let last = null;  // the two-finger gesture's previous distance and middle

  const marker = (t) => t.closest?.('[data-shrine]')?.dataset.shrine || '';
  const local = (e) => {
    const r = el.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  };
  const pair = () => {
    const [a, b] = [...pointers.values()];
    return { dist: Math.hypot(a.x - b.x, a.y - b.y), mx: (a.x + b.x) / 2, my: (a.y + b.y) / 2 };
  };

  el.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 && e.pointerType === 'mouse') return;
    try {
      el.setPointerCapture(e.pointerId);
    } catch {}  // a pointer already gone: its moves simply don't come
    const [x, y] = local(e);
    pointers.set(e.pointerId, { x, y });
    if (pointers.size === 1) {
      moved = 0;
      pressed = marker(e.target);
    } else {
      pressed = '';
      last = pair();
    }
  });
  el.addEventListener('pointermove', (e) => {
    const p = pointers.get(e.pointerId);
    if (!p) return;
    const [x, y] = local(e);
    const [w, h] = size();
    if (pointers.size === 1) {
      moved += Math.abs(x - p.x) + Math.abs(y - p.y);
      if (moved > TAP) show(panBy(view(), x - p.x, y - p.y, extent(), w, h));
      p.x = x;
      p.y = y;
      return;
    }
    p.x = x;
    p.y = y;
    const now = pair();
    let v = panBy(view(), now.mx - last.mx, now.my - last.my, extent(), w, h);
    if (last.dist > 0) v = zoomAt(v, now.dist / last.dist, now.mx, now.my, extent(), w, h);
    last = now;
    show(v);
  });
  const up = (e) => {
    if (!pointers.delete(e.pointerId)) return;
    if (pointers.size === 1) last = null;
    if (pointers.size) return;
    if (pressed && moved <= TAP && e.type === 'pointerup') pick(pressed);
    else done(view());
    pressed = '';
  };
  el.addEventListener('pointerup', up);
  el.addEventListener('pointercancel', up);

  el.addEventListener('wheel', (e) => {
    e.preventDefault();
    const [x, y] = local(e);
    const [w, h] = size();
    const px = e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? h : 1);
    show(zoomAt(view(), Math.exp(-px * WHEEL), x, y, extent(), w, h));
    clearTimeout(wheelEnd);
    wheelEnd = setTimeout(() => done(view()), 300);
  }, { passive: false });

  el.addEventListener('keydown', (e) => {
    const [w, h] = size();
    const v = view();
    const steps = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
    let next = null;
    if (steps[e.key]) next = panBy(v, steps[e.key][0] * w * KEY_PAN, steps[e.key][1] * h * KEY_PAN, extent(), w, h);
    else if (e.key === '+' || e.key === '=') next = zoomAt(v, KEY_ZOOM, w / 2, h / 2, extent(), w, h);
    else if (e.key === '-' || e.key === '_') next = zoomAt(v, 1 / KEY_ZOOM, w / 2, h / 2, extent(), w, h);
    else if (e.key === '0') next = fitView(extent());
    else if ((e.key === 'Enter' || e.key === ' ') && marker(e.target)) {
      e.preventDefault();
      return pick(marker(e.target));
    }
    if (!next) return;
    e.preventDefault();
    show(next);
    done(next);
  });
}
