// The Backup dialog: the characters and expansion flags as a file or a text
// to keep, and restoring from either.
import { $, copyText, downloadBlob, toast } from './shared.js';
import { get, update } from '../state/store.js';

// Backups made before the program had its name say "qarn"; both restore alike.
const backupText = () => JSON.stringify({ app: 'Cairnkeeper', v: 1, chars: get().chars, exp: get().exp }, null, 1);

export function openBackup() {
  $('#bkText').value = backupText();
  $('#backupModal').classList.add('open');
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

export function init() {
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
