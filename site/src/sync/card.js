// The sync card on the tracker view: its one-line summary and its fold.
import { renderCard } from '../tracker/view.js';
import { READING } from './sync.js';
import { $ } from '../shell/shared.js';
import { Game } from '../gear/game.js';
import { S, cur, save } from '../state/state.js';

const SMALL_SCREEN = matchMedia('(max-width: 560px)');

// Folds the sync card to one line, or unfolds it; true when expanded.
export function setSyncMin(min) {
  $('#syncCard').classList.toggle('min', min);
  const b = $('#syncMin');
  b.textContent = min ? '▾ Show' : '▴ Hide';
  b.title = min ? 'Show the sync box' : 'Minimize the sync box';
  b.setAttribute('aria-expanded', String(!min));
  return !min;
}

// Whether the first read of a save folder is under way.
export function savesReading() {
  return $('#syncStatus').textContent.startsWith(READING);
}

// Whether the characters' status says the saves are synced. Its first words
// ("Read", "Showing", "Live") are fixed for this reason.
// Whether the companion stopped while the page is open (`app-away` on the root, set by app/away.js).
export const companionAway = () => document.documentElement.classList.contains('app-away');

export function savesSynced() {
  // While the companion is away the page stays as it was.
  if (companionAway()) return document.body.classList.contains('synced');
  if (savesReading()) return false;
  return $('#syncDot').classList.contains('live') || /^(Read|Showing|Live)/.test($('#syncStatus').textContent);
}

export function syncSummary() {
  const synced = savesSynced();
  const gear = Game.ready && !Game.unmatched;
  // A read under way leaves the page as synced as it was: the hand-tracking
  // buttons don't flash in while a start reads the saves again.
  document.body.classList.toggle('synced', synced || (savesReading() && document.body.classList.contains('synced')));
  const n = S.chars.filter((c) => c && c.link && c.status !== 'fallen').length;
  $('#syncSum').textContent = companionAway() ? "Cairnkeeper isn't running: nothing syncs until it's back"
    : savesReading() ? 'reading your saves…'
      : synced ? `✓ ${n} character${n === 1 ? '' : 's'}${gear ? ' · gear ready' : ''}` : 'not synced';
  // Without a character the card tells what the saves are doing.
  if (!cur()) renderCard(null);
  // The first time everything is ready the card folds itself, unless the user
  // chose; on a small screen once the saves are in, so that the shrine list shows.
  if (synced && (gear || SMALL_SCREEN.matches) && !S.syncMinSet && !$('#wizModal').classList.contains('open')) {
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
