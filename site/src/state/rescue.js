// A stored state that doesn't parse would be overwritten by the next save,
// and in web mode it is the only copy. So it is put aside under a key of its
// own first, the player is told, and can download it.
import { S, STORE_KEY } from './state.js';
import { $, downloadBlob, esc } from '../shell/shared.js';

// Read when called: state.js, which owns the key, imports this file and so runs after it.
const unreadablePrefix = () => STORE_KEY + '-unreadable-';
let unreadable = null;  // { text, error, key } of this load; key empty when it couldn't be kept

// Keeps `text` under its own key, once: a reload that meets the same text
// again finds it kept already.
export function keepUnreadable(text, error) {
  unreadable = { text, error, key: '' };
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(unreadablePrefix()) && localStorage.getItem(k) === text) unreadable.key = k;
    }
    if (!unreadable.key) {
      const key = unreadablePrefix() + Date.now();
      localStorage.setItem(key, text);
      unreadable.key = key;
    }
  } catch {}
}

export function showUnreadable() {
  const note = $('#stateNote');
  note.hidden = !unreadable;
  if (!unreadable) return;
  const kept = unreadable.key
    ? 'It is kept aside in this browser, so nothing overwrites it.'
    : 'This browser has no room to keep it aside: download it before you change anything.';
  const started = S.chars.length ? "from this browser's own copy" : 'empty';
  note.innerHTML = `<p><b>Your saved progress couldn't be read</b> (${esc(unreadable.error)}), so the tracker started ${started}. ${kept}</p>
    <div class="state-note-actions"><button class="btn small red" id="stateDownload" type="button">Download the unreadable copy</button>
    <button class="btn small ghost" id="stateDismiss" type="button">Dismiss</button></div>`;
}

function downloadUnreadable() {
  downloadBlob(new Blob([unreadable.text], { type: 'text/plain' }), 'cairnkeeper-unreadable-progress.txt');
}

$('#stateNote').addEventListener('click', (e) => {
  if (e.target.id === 'stateDownload') downloadUnreadable();
  else if (e.target.id === 'stateDismiss') $('#stateNote').hidden = true;
});
