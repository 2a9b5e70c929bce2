// The sync card's two status lines, "sync" (characters) and "game" (gear
// data): a message as markup (outside text escaped by the caller) and the dot's
// colour, "live", "warn" or none.
import { $ } from '../shell/shared.js';

export function setStatus(which, html, kind = '') {
  $('#' + which + 'Status').innerHTML = html;
  $('#' + which + 'Dot').className = 'dot' + (kind ? ' ' + kind : '');
  mirrorStatus(which);
}

// Copies of a status line elsewhere (the app panel's gear data line).
export function mirrorStatus(which) {
  for (const el of document.querySelectorAll(`[data-status-of="${which}"]`)) el.innerHTML = $('#' + which + 'Status').innerHTML;
  for (const el of document.querySelectorAll(`[data-dot-of="${which}"]`)) el.className = $('#' + which + 'Dot').className;
}
