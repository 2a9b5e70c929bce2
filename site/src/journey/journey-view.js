// The Journey view (route "#journey/<id>"): drawn for the character named
// in the address, from its card or its grave, and redrawn with every change
// of the state and when the window's width changes, since the plot is drawn
// to its width.
import { $ } from '../shell/shared.js';
import { get, subscribe, update } from '../state/store.js';
import { watch } from '../state/session.js';
import { journeyHTML } from './journey-markup.js';

const ROUTE = /^#journey\/([0-9a-z]+)$/;
const MIN_PLOT = 300;
const CARD_PAD = 34;  // the plot card's padding and border, both sides
// The runs ticked to compare (`compare`, kept across visits) and the axes (`journeyBy`).
const chosen = () => new Set(Array.isArray(get().compare) ? get().compare : []);
const axes = () => (get().journeyBy === 'level' ? 'level' : 'time');

// The id of the character whose journey the address asks for, or null.
export const journeyId = (hash) => (ROUTE.exec(hash) || [])[1] || null;

export function renderJourney() {
  const view = $('#journeyView');
  const id = journeyId(location.hash);
  if (!id || view.hidden) return;
  const c = get().chars.find((x) => x && x.id === id);
  if (!c) {
    view.innerHTML = '<div class="card jr-empty">That character is no longer tracked. <a href="#">Back to the tracker</a></div>';
    return;
  }
  const width = Math.max(MIN_PLOT, Math.floor(view.clientWidth - CARD_PAD));
  view.innerHTML = journeyHTML(c, get().chars, chosen(), width, axes());
}

let resizing = 0;

export function init() {
  subscribe(renderJourney);
  watch(['route'], renderJourney);
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-journey]');
    if (b) location.hash = '#journey/' + b.dataset.journey;
  });

  document.addEventListener('change', (e) => {
    const box = e.target.closest('#journeyView [data-compare]');
    if (!box) return;
    const ids = chosen();
    if (box.checked) ids.add(box.dataset.compare);
    else ids.delete(box.dataset.compare);
    // Only characters still tracked stay chosen.
    update((s) => {
      s.compare = [...ids].filter((id) => s.chars.some((x) => x && x.id === id));
    });
  });

  document.addEventListener('click', (e) => {
    const b = e.target.closest('#journeyView [data-journey-by]');
    if (!b) return;
    update((s) => {
      s.journeyBy = b.dataset.journeyBy;
    });
  });

  addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(renderJourney);
  });
}
