// Laying a grave to rest: it goes for good, and its save folder is listed in
// the state's `removedGraves` so that sync doesn't bring it back.
import { $, toast } from '../shell/shared.js';
import { get, update } from '../state/store.js';
import { showChar } from '../state/selection.js';

let delId = null;  // the character awaiting the confirmation
let handlers = null;  // { dropLastSave(c) }, set by init

function askRest(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c) return;
  delId = id;
  $('#delT').textContent = `Lay ${c.name} to rest?`;
  $('#delNote').textContent = c.link && !c.sample
    ? "Game sync won't bring them back, even while the save is still in your character list." : '';
  $('#delModal').classList.add('open');
}

function layToRest() {
  $('#delModal').classList.remove('open');
  const i = get().chars.findIndex((x) => x && x.id === delId);
  delId = null;
  if (i < 0) return;
  const c = get().chars[i];
  update((s) => {
    // A grave link's folder already belongs to another character.
    if (c.link && !c.sample && !c.link.includes('#fallen-')) {
      s.removedGraves = s.removedGraves || [];
      if (!s.removedGraves.includes(c.link)) s.removedGraves.push(c.link);
    }
    s.chars.splice(i, 1);
    if (s.active === c.id) {
      const next = s.chars.find((x) => x && x.status !== 'fallen') || s.chars[0];
      showChar(s, next);
    }
  });
  toast(`${c.name} has been laid to rest`);
  // Its kept save goes with it; one still on its way is not looked for.
  if (c.keptSave || c.link) handlers.dropLastSave(c);
}

export function init(bound) {
  handlers = bound;
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-trash]');
    if (b) askRest(b.dataset.trash);
  });
  $('#delConfirm').addEventListener('click', layToRest);
}
