// Save sync: `Sync` follows the game's character files (filled in with the
// save-folder work). The sync card's fold lives here too.
const Sync = {
  resume() {},
};

// Folds the sync card to one line, or unfolds it.
function setSyncMin(min) {
  $('#syncCard').classList.toggle('min', min);
  const b = $('#syncMin');
  b.textContent = min ? '▾ Show' : '▴ Hide';
  b.title = min ? 'Show the sync box' : 'Minimize the sync box';
  b.setAttribute('aria-expanded', String(!min));
}

$('#syncMin').addEventListener('click', () => {
  S.syncMin = !$('#syncCard').classList.contains('min');
  S.syncMinSet = true;
  setSyncMin(S.syncMin);
  save();
});
