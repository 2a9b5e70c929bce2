// The character dialog: a new hardcore character, or the active one edited.
// A synced character's next read overwrites a hand-edited name, class and level.
import { $ } from '../shell/shared.js';
import { update } from '../state/store.js';
import { cur, newChar } from '../state/characters.js';
import { chooseChar } from '../state/selection.js';

let editing = false;

export function openChar(isNew) {
  const c = cur();
  editing = !isNew;
  $('#charModalT').textContent = isNew ? 'New hardcore character' : 'Edit character';
  $('#fName').value = isNew ? '' : c.name;
  $('#fClass').value = isNew ? '' : c.cls || '';
  $('#fLevel').value = isNew ? 1 : c.level;
  $('#charModal').classList.add('open');
  $('#fName').focus();  // at once: a focus moved later would take what the player began typing
}

export function init() {
  $('#charForm').addEventListener('submit', (e) => {
    e.preventDefault();
    const name = $('#fName').value.trim();
    if (!name) return;
    const cls = $('#fClass').value.trim();
    const c = cur();
    if (editing && c) {
      const n = Number.parseInt($('#fLevel').value, 10);
      update(() => Object.assign(c, { name, cls, level: Number.isNaN(n) ? c.level : n }));
    } else if (!editing) {
      update((s) => chooseChar(s, newChar(s, name, cls, $('#fLevel').value)));
    }
    $('#charModal').classList.remove('open');
  });
  $('#newChar').addEventListener('click', () => openChar(true));
  $('#editChar').addEventListener('click', () => cur() && openChar(false));
}
