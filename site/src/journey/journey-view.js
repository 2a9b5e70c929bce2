// The Journey view (route "#journey/<id>"): drawn for the character named
// in the address, from its card or its grave, and redrawn with every render
// and when the window's width changes, since the plot is drawn to its width.
import { $ } from '../shell/shared.js';
import { get, subscribe } from '../state/store.js';
import { watch } from '../state/session.js';
import { journeyHTML } from './journey-markup.js';

const ROUTE = /^#journey\/([0-9a-z]+)$/;
const MIN_PLOT = 300;
const CARD_PAD = 34;  // the plot card's padding and border, both sides
// The runs ticked to compare, for this visit.
const chosen = new Set();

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
  view.innerHTML = journeyHTML(c, get().chars, chosen, width);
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
    if (box.checked) chosen.add(box.dataset.compare);
    else chosen.delete(box.dataset.compare);
    renderJourney();
  });

  addEventListener('resize', () => {
    cancelAnimationFrame(resizing);
    resizing = requestAnimationFrame(renderJourney);
  });
}
