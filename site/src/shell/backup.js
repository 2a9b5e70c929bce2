// The Backup dialog: the characters and expansion flags as a file or a text
// to keep, and restoring from either, or from a day the companion kept.
import { $, copyText, downloadBlob, esc, toast } from './shared.js';
import { get, update } from '../state/store.js';

// Backups made before the program had its name say "qarn"; both restore alike.
const backupText = () => JSON.stringify({ app: 'Cairnkeeper', v: 1, chars: get().chars, exp: get().exp }, null, 1);

let handlers = null;  // set by init

export function openBackup() {
  $('#bkText').value = backupText();
  $('#backupModal').classList.add('open');
  showKept();
}

// "Sunday, 3 January 2027" for "2027-01-03", in the player's own words.
const dayWords = (day) => new Date(`${day}T12:00`).toLocaleDateString(undefined,
  { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });

// The days the companion kept, offered once listed; nothing shows without any.
async function showKept() {
  const note = $('#bkKeptNote');
  note.hidden = true;
  let kept;
  try {
    kept = await handlers.listKept();
  } catch (e) {
    kept = [];
    note.textContent = `Couldn't list the days Cairnkeeper kept: ${e.message}`;
    note.hidden = false;
  }
  $('#bkDay').innerHTML = kept.map((b) => `<option value="${esc(b.name)}" data-day="${esc(b.day)}">${esc(dayWords(b.day))}${
    b.name.endsWith('.json') ? ' (an older copy)' : ''}</option>`).join('');
  $('#bkDay').parentElement.hidden = !kept.length;
  $('#bkKept').hidden = !kept.length && note.hidden;
}

// The chosen day's state in the text box, for Restore to take.
async function openKept() {
  const picked = $('#bkDay').selectedOptions[0];
  if (!picked) return;
  const words = dayWords(picked.dataset.day);
  let text;
  try {
    text = await handlers.readKept(picked.value);
  } catch (e) {
    return toast(`Couldn't open the state of ${words}: ${e.message}`);
  }
  $('#bkText').value = text;
  toast(`The state of ${words} is in the box below: press Restore to go back to it`);
}

// "cairnkeeper-backup-2027-01-04.json", by the local date.
function backupFileName() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `cairnkeeper-backup-${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}.json`;
}

// A backup record, or null when the text isn't one. Entries that aren't
// records at all are left out, so that no view trips over them.
function parseBackup(text) {
  try {
    const b = JSON.parse(text);
    if (!b || !Array.isArray(b.chars)) return null;
    return { ...b, chars: b.chars.filter((c) => c && typeof c === 'object') };
  } catch {
    return null;
  }
}

function restoreBackup(text) {
  const b = parseBackup(text);
  if (!b) return toast("That doesn't look like a valid backup");
  update((s) => {
    s.chars = b.chars;
    if (b.exp && typeof b.exp === 'object') s.exp = b.exp;
    const first = s.chars.find((c) => c.status !== 'fallen') || s.chars[0];
    s.active = first?.id ?? null;  // the view settings, the tab among them, stay as they were
    delete s.autoActive;
  });
  $('#backupModal').classList.remove('open');
  toast('Backup restored');
}

// `bound`: the companion's kept days, { listKept, readKept }.
export function init(bound) {
  handlers = bound;
  $('#bkDayOpen').addEventListener('click', openKept);
  $('#backupBtn').addEventListener('click', openBackup);
  // Opened over Sync options, which stay open beneath: closing it returns there.
  $('#wzBackup').addEventListener('click', openBackup);
  $('#bkCopy').addEventListener('click', async () => {
    if (await copyText($('#bkText').value)) return toast('Backup copied');
    $('#bkText').select();
    toast('Select all and copy manually');
  });
  $('#bkRestore').addEventListener('click', () => restoreBackup($('#bkText').value));
  $('#bkSave').addEventListener('click', () => {
    downloadBlob(new Blob([backupText()], { type: 'application/json' }), backupFileName());
    toast('Backup file saved');
  });
  $('#bkOpen').addEventListener('click', () => $('#bkFile').click());
  $('#bkFile').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    let text;
    try {
      text = await file.text();
    } catch (err) {
      return toast(`Couldn't read ${file.name}: ${err.message}`);
    }
    $('#bkText').value = text;
    restoreBackup(text);
  });
}
