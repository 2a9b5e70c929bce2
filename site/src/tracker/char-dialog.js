// The character dialog: a new hardcore character, or the active one edited.
// A synced character's next read overwrites a hand-edited name, class and level.
import { $ } from '../shell/shared.js';
import { cur, newChar, save } from '../state/state.js';
import { render } from './view.js';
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

$('#charForm').addEventListener('submit', (e) => {
  e.preventDefault();
  const name = $('#fName').value.trim();
  if (!name) return;
  const cls = $('#fClass').value.trim();
  const c = cur();
  if (editing && c) {
    const n = Number.parseInt($('#fLevel').value, 10);
    Object.assign(c, { name, cls, level: Number.isNaN(n) ? c.level : n });
    save();
  } else if (!editing) {
    chooseChar(newChar(name, cls, $('#fLevel').value));
    save();
  }
  $('#charModal').classList.remove('open');
  render();
});
$('#newChar').addEventListener('click', () => openChar(true));
$('#editChar').addEventListener('click', () => cur() && openChar(false));
