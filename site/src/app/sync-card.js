/* global $, Game, S, save */
/* exported savesSynced, setSyncMin, syncSummary */
// The sync card on the tracker view: its one-line summary and its fold.

// Folds the sync card to one line, or unfolds it; true when expanded.
function setSyncMin(min) {
  $('#syncCard').classList.toggle('min', min);
  const b = $('#syncMin');
  b.textContent = min ? '▾ Show' : '▴ Hide';
  b.title = min ? 'Show the sync box' : 'Minimize the sync box';
  b.setAttribute('aria-expanded', String(!min));
  return !min;
}

// Whether the characters' status says the saves are synced. Its first words
// ("Read", "Showing", "Live") are fixed for this reason.
function savesSynced() {
  return $('#syncDot').classList.contains('live') || /^(Read|Showing|Live)/.test($('#syncStatus').textContent);
}

function syncSummary() {
  const synced = savesSynced();
  const gear = Game.ready;
  document.body.classList.toggle('synced', synced);
  const n = S.chars.filter((c) => c && c.link && c.status !== 'fallen').length;
  $('#syncSum').textContent = synced ? `✓ ${n} character${n === 1 ? '' : 's'}${gear ? ' · gear ready' : ''}` : 'not synced';
  // The first time everything is ready the card folds itself, unless the user chose.
  if (synced && gear && !S.syncMinSet && !$('#wizModal').classList.contains('open')) {
    S.syncMin = true;
    S.syncMinSet = true;
    setSyncMin(true);
    save();
  }
}

$('#syncMin').addEventListener('click', () => {
  S.syncMin = !$('#syncCard').classList.contains('min');
  S.syncMinSet = true;
  setSyncMin(S.syncMin);
  save();
});
