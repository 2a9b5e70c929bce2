// The sync card's two status lines, "sync" (characters) and "game" (gear
// data), drawn from the session with their dots, and their copies elsewhere
// (the app panel's gear data line).
import { $ } from '../shell/shared.js';
import { now, watch } from '../state/session.js';

function draw(which) {
  const { html, kind } = now()[which];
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
  watch(['sync'], () => draw('sync'));
  watch(['game'], () => draw('game'));
}
