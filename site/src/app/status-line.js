/* global $ */
/* exported setStatus */
// The sync card's two status lines, "sync" (characters) and "game" (gear
// data): a message as markup (outside text escaped by the caller) and the dot's
// colour, "live", "warn" or none.
function setStatus(which, html, kind = '') {
  $('#' + which + 'Status').innerHTML = html;
  $('#' + which + 'Dot').className = 'dot' + (kind ? ' ' + kind : '');
}
