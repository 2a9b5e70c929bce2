// The sync card's two status lines, "sync" (characters) and "game" (gear
// data), drawn from the session with their dots, and their copies elsewhere
// (the app panel's gear data line). While a write of the state is refused,
// the characters' line says so whatever sync says (with the companion away,
// its note says why instead).
import { $ } from '../shell/shared.js';
import { now, watch } from '../state/session.js';

function draw(which) {
  const s = now();
  const { html, kind } = which === 'sync' && s.unsaved && !s.away ? { html: s.unsaved, kind: 'warn' } : s[which];
  $('#' + which + 'Status').innerHTML = html;
  $('#' + which + 'Dot').className = 'dot' + (kind ? ' ' + kind : '');
  mirrorStatus(which);
}

// Copies of a status line elsewhere, drawn again by whoever redraws them.
export function mirrorStatus(which) {
  for (const el of document.querySelectorAll(`[data-status-of="${which}"]`)) el.innerHTML = $('#' + which + 'Status').innerHTML;
  for (const el of document.querySelectorAll(`[data-dot-of="${which}"]`)) el.className = $('#' + which + 'Dot').className;
}

export function init() {
  watch(['sync', 'unsaved', 'away'], () => draw('sync'));
  watch(['game'], () => draw('game'));
}
