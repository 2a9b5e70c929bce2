// "Mark as fallen" for a character tracked by hand (sync lays synced ones in
// the Hall itself): the level and date of death and, if known, the killer.
// The mark can be undone until the page closes.
import { get, update } from '../state/store.js';
import { $, toast } from '../shell/shared.js';

export const fellByHand = new Map();  // id → the fields the mark replaced, for Undo
const FALL_FIELDS = ['status', 'level', 'diedAt', 'deathLevel', 'cause', 'killedBy', 'names'];
let fallId = null;

// Today as the date field writes it, in local time.
function today() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

function openFall(id) {
  const c = get().chars.find((x) => x && x.id === id);
  if (!c || c.link || c.status === 'fallen') return;
  fallId = id;
  $('#fallT').textContent = `Mark ${c.name} as fallen`;
  $('#fallLevel').value = c.level || 1;
  $('#fallDate').value = $('#fallDate').max = today();
  $('#fallKiller').value = '';
  $('#fallModal').classList.add('open');
}

// The moment of death: now for today, else noon of the day given.
function deathTime(date) {
  if (date === today()) return Date.now();
  const [y, m, d] = date.split('-').map(Number);
  return new Date(y, m - 1, d, 12).getTime();
}

function markFallen() {
  const c = get().chars.find((x) => x && x.id === fallId);
  $('#fallModal').classList.remove('open');
  if (!c || c.status === 'fallen') return;
  fellByHand.set(c.id, Object.fromEntries(FALL_FIELDS.map((k) => [k, c[k]])));
  const level = Number.parseInt($('#fallLevel').value, 10) || c.level;
  const killer = $('#fallKiller').value.trim();
  const diedAt = deathTime($('#fallDate').value);
  update(() => {
    Object.assign(c, { status: 'fallen', level, deathLevel: level, diedAt, cause: '', killedBy: killer });
    // A killer typed by hand is its own name (no game tag to look up).
    if (killer) c.names = { ...c.names, [killer]: killer };
  });
  toast(`† ${c.name} has fallen`);
}

function undoFall(id) {
  const c = get().chars.find((x) => x && x.id === id);
  const was = fellByHand.get(id);
  fellByHand.delete(id);
  if (!c || !was) return;
  update(() => {
    for (const k of FALL_FIELDS) {
      if (was[k] === undefined) delete c[k];
      else c[k] = was[k];
    }
  });
  toast(`${c.name} is back among the living`);
}

export function init() {
  $('#fallForm').addEventListener('submit', (e) => {
    e.preventDefault();
    markFallen();
  });
  document.addEventListener('click', (e) => {
    const fall = e.target.closest('[data-fall]');
    if (fall) return openFall(fall.dataset.fall);
    const undo = e.target.closest('[data-unfall]');
    if (undo) undoFall(undo.dataset.unfall);
  });
}
