// The note over the tracker when the stored progress couldn't be read
// (`state/rescue.js` kept it aside), with its download.
import { $, downloadBlob, esc } from './shared.js';
import { get } from '../state/store.js';
import { unreadableCopy } from '../state/rescue.js';

export function showUnreadable() {
  const unreadable = unreadableCopy();
  const note = $('#stateNote');
  note.hidden = !unreadable;
  if (!unreadable) return;
  const kept = unreadable.key
    ? 'It is kept aside in this browser, so nothing overwrites it.'
    : 'This browser has no room to keep it aside: download it before you change anything.';
  const started = get().chars.length ? "from this browser's own copy" : 'empty';
  note.innerHTML = `<p><b>Your saved progress couldn't be read</b> (${esc(unreadable.error)}), so the tracker started ${started}. ${kept}</p>
    <div class="state-note-actions"><button class="btn small red" id="stateDownload" type="button">Download the unreadable copy</button>
    <button class="btn small ghost" id="stateDismiss" type="button">Dismiss</button></div>`;
}

export function init() {
  $('#stateNote').addEventListener('click', (e) => {
    if (e.target.id === 'stateDownload') {
      downloadBlob(new Blob([unreadableCopy().text], { type: 'text/plain' }), 'cairnkeeper-unreadable-progress.txt');
    } else if (e.target.id === 'stateDismiss') {
      $('#stateNote').hidden = true;
    }
  });
}
