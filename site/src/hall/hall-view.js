// The Hall of the Fallen (route "#fallen"): four totals, a sort order and
// one grave per fallen character.
import { $, esc } from '../shell/shared.js';
import { DIFFS, shrineCount } from '../tracker/catalogue.js';
import { get, subscribe, update } from '../state/store.js';
import { watch } from '../state/session.js';
import { graveHTML, levelAtDeath } from './grave.js';
import { renderNemesis } from './nemesis-board.js';

// Sort keys, largest first; any other order counts as "recent".
const HALL_SORTS = {
  recent: (c) => Number(c.diedAt) || 0,
  level: levelAtDeath,
  shrines: (c) => DIFFS.reduce((n, d) => n + shrineCount(c, d.key), 0),
};

function hallStat(label, value) {
  return `<div class="card stat"><div class="label">${label}</div><div class="value">${esc(value)}</div></div>`;
}

function hallStats(fallen) {
  const levels = fallen.map(levelAtDeath);
  const top = Math.max(0, ...levels);
  const mean = levels.length ? Math.round(levels.reduce((a, b) => a + b, 0) / levels.length) : 0;
  const alive = get().chars.filter((c) => c && c.status !== 'fallen').length;
  return hallStat('Fallen', fallen.length) + hallStat('Highest level reached', top || '–')
    + hallStat('Average level at death', mean || '–') + hallStat('Still alive', alive);
}

// Whether the graves are held as they are (an epitaph being written); set by
// the epitaph's init.
let gravesHeld = () => false;
export function holdGraves(fn) {
  gravesHeld = fn;
}

// The count in the header link always; the Hall itself when it is shown.
export function renderHall() {
  const fallen = get().chars.filter((c) => c && c.status === 'fallen');
  $('#hallCount').textContent = fallen.length ? `(${fallen.length})` : '';
  if ($('#fallenView').hidden) return;
  const sort = HALL_SORTS[get().hallSort] ? get().hallSort : 'recent';
  $('#hallSort').value = sort;
  $('#hallStats').innerHTML = hallStats(fallen);
  renderNemesis(fallen);
  // An epitaph being written keeps its grave; the edit's end redraws.
  if (gravesHeld()) return;
  const key = HALL_SORTS[sort];
  const graves = fallen.slice().sort((a, b) => key(b) - key(a));  // a stable sort: ties keep the order of chars
  $('#graves').innerHTML = graves.length ? graves.map(graveHTML).join('') : '<div class="card">No one has fallen. Yet.</div>';
}

// `handlers`: what the Hall asks of the kept saves, { downloadLastSave(id) }.
export function init(handlers) {
  subscribe(renderHall);
  // A grave's, or the build dialog's, "Download last save".
  document.addEventListener('click', (e) => {
    const b = e.target.closest('[data-lastsave]');
    if (b) handlers.downloadLastSave(b.dataset.lastsave);
  });
  watch(['route', 'gear'], renderHall);
  $('#hallSort').addEventListener('change', (e) => update((s) => {
    s.hallSort = e.target.value;
  }));
}
