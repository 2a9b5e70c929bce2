// Writing a grave's epitaph: one line at a time becomes a text field holding
// the current epitaph, with the characters left under it. Enter or leaving the
// field keeps the text, Escape drops it; either way once. A text past the
// limit is never cut: the field stays open and says how many are too many.
import { get, update } from '../state/store.js';
import { epitaphLine } from './grave.js';
import { esc } from '../shell/shared.js';
import { holdGraves, renderHall } from './hall-view.js';

const LIMIT = 90;
let epitaphId = null;  // the character whose epitaph is being written
let gravesWaiting = false;  // a redraw of the graves held back by the edit

// True while an epitaph is being written: the Hall then leaves the graves as
// they are, and the edit's end redraws them.
function epitaphHoldsGraves() {
  gravesWaiting = !!epitaphId;
  return gravesWaiting;
}

function editEpitaph(id) {
  const line = [...document.querySelectorAll('#graves [data-ep]')].find((el) => el.dataset.ep === id);
  const c = get().chars.find((x) => x && x.id === id);
  if (!line || !c || line.querySelector('input')) return;
  epitaphId = id;
  line.innerHTML = `<input class="g-ep-in" placeholder="e.g. Slain by Ravager of Minds, SR 40" aria-label="How ${esc(c.name)} fell">`
    + '<span class="g-ep-left" aria-live="polite"></span>';
  const [input, left] = line.children;
  const over = () => [...input.value.trim()].length - LIMIT;
  const count = () => {
    const n = over();
    left.textContent = n > 0 ? `${n} too many: ${LIMIT} characters at most` : `${-n} left`;
    left.classList.toggle('over', n > 0);
    input.setAttribute('aria-invalid', String(n > 0));
  };
  input.value = c.cause || '';
  input.addEventListener('input', count);
  count();
  input.focus();
  let ended = false;
  const end = (keep) => {
    if (ended || (keep && over() > 0)) return;
    ended = true;
    const still = get().chars.find((x) => x && x.id === id);
    if (keep && still) {
      update(() => {
        still.cause = input.value.trim();
      });
    }
    // Only the line changes, so the rest of the Hall stays as it is: a click
    // that ended the edit by leaving the field still lands on its button.
    // The graves stay held through the redraw that change brings.
    if (gravesWaiting || !still || !line.isConnected) {
      epitaphId = null;
      renderHall();
    } else {
      line.outerHTML = epitaphLine(still);
      queueMicrotask(() => {
        epitaphId = null;
        gravesWaiting = false;
      });
    }
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      end(true);
    } else if (e.key === 'Escape') {
      // Kept from the page's Escape handler, so that no dialog closes with it.
      e.preventDefault();
      e.stopPropagation();
      end(false);
    }
  });
  input.addEventListener('blur', () => end(true));
}

export function init() {
  holdGraves(epitaphHoldsGraves);
  document.addEventListener('click', (e) => {
    const line = e.target.closest('[data-ep]');
    if (line) editEpitaph(line.dataset.ep);
  });
  document.addEventListener('keydown', (e) => {
    if ((e.key === 'Enter' || e.key === ' ') && e.target.matches('[data-ep]')) {
      e.preventDefault();
      editEpitaph(e.target.dataset.ep);
    }
  });
}
