// The sync card on the tracker view: its one-line summary and its fold,
// drawn from the state and the session.
import { $ } from '../shell/shared.js';
import { get, subscribe, update } from '../state/store.js';
import { now, savesReading, savesSynced, watch } from '../state/session.js';

const SMALL_SCREEN = matchMedia('(max-width: 560px)');

// Folds the sync card to one line, or unfolds it.
function drawFold(min) {
  $('#syncCard').classList.toggle('min', min);
  const b = $('#syncMin');
  b.textContent = min ? '▾ Show' : '▴ Hide';
  b.title = min ? 'Show the sync box' : 'Minimize the sync box';
  b.setAttribute('aria-expanded', String(!min));
}

function drawSummary() {
  const synced = savesSynced();
  const { away, gear } = now();
  const ready = gear.ready && !gear.unmatched;
  document.body.classList.toggle('synced', now().synced);
  const n = get().chars.filter((c) => c && c.link && c.status !== 'fallen').length;
  $('#syncSum').textContent = away ? "Cairnkeeper isn't running: nothing syncs until it's back"
    : savesReading() ? 'reading your saves…'
      : synced ? `✓ ${n} character${n === 1 ? '' : 's'}${ready ? ' · gear ready' : ''}` : 'not synced';
  // The first time everything is ready the card folds itself, unless the user
  // chose; on a small screen once the saves are in, so that the shrine list shows.
  if (synced && (ready || SMALL_SCREEN.matches) && !get().syncMinSet && !$('#wizModal').classList.contains('open')) {
    update((s) => {
      s.syncMin = true;
      s.syncMinSet = true;
    });
  }
}

export function init() {
  subscribe((s) => {
    drawFold(!!s.syncMin);
    drawSummary();
  });
  watch(['sync', 'gear', 'synced', 'away'], drawSummary);
  // Closing the wizard may be the moment the sync card folds itself.
  new MutationObserver(drawSummary).observe($('#wizModal'), { attributes: true, attributeFilter: ['class'] });
  $('#syncMin').addEventListener('click', () => update((s) => {
    s.syncMin = !$('#syncCard').classList.contains('min');
    s.syncMinSet = true;
  }));
}
