// The Journey view (route "#journey/<id>"): drawn for the character named
// in the address, from its card or its grave, and redrawn with every render
// and when the window's width changes, since the plot is drawn to its width.
import { $ } from '../shell/shared.js';
import { S, save } from '../state/state.js';
import { journeyHTML } from './view.js';

const ROUTE = /^#journey\/([0-9a-z]+)$/;
const MIN_PLOT = 300;
const CARD_PAD = 34;  // the plot card's padding and border, both sides
// The runs ticked to compare (`S.compare`, kept across visits) and the axes (`S.journeyBy`).
const chosen = () => new Set(Array.isArray(S.compare) ? S.compare : []);
const axes = () => (S.journeyBy === 'level' ? 'level' : 'time');

// The id of the character whose journey the address asks for, or null.
export const journeyId = (hash) => (ROUTE.exec(hash) || [])[1] || null;

export function renderJourney() {
  const view = $('#journeyView');
  const id = journeyId(location.hash);
  if (!id || view.hidden) return;
  const c = S.chars.find((x) => x && x.id === id);
  if (!c) {
    view.innerHTML = '<div class="card jr-empty">That character is no longer tracked. <a href="#">Back to the tracker</a></div>';
    return;
  }
  const width = Math.max(MIN_PLOT, Math.floor(view.clientWidth - CARD_PAD));
  view.innerHTML = journeyHTML(c, S.chars, chosen(), width, axes());
}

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
  S.compare = [...ids].filter((id) => S.chars.some((x) => x && x.id === id));
  save();
  renderJourney();
});

document.addEventListener('click', (e) => {
  const b = e.target.closest('#journeyView [data-journey-by]');
  if (!b) return;
  S.journeyBy = b.dataset.journeyBy;
  save();
  renderJourney();
});

let resizing = 0;
addEventListener('resize', () => {
  cancelAnimationFrame(resizing);
  resizing = requestAnimationFrame(renderJourney);
});
