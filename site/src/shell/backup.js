// The Backup dialog: the characters and expansion flags as a text to keep,
// and restoring from such a text.
import { $, copyText, toast } from './shared.js';
import { get, update } from '../state/store.js';

export function openBackup() {
  $('#bkText').value = JSON.stringify({ app: 'qarn', v: 1, chars: get().chars, exp: get().exp }, null, 1);
  $('#backupModal').classList.add('open');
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

function restoreBackup() {
  const b = parseBackup($('#bkText').value);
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
  $('#bkRestore').addEventListener('click', restoreBackup);
}
