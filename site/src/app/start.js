/* global $, S, applyAddresses, cleanState, load, loadFonts, route, setSyncMin, showUnreadable */
// Start-up, once the tables, state, renderers, Sync and Game are defined:
// addresses and fonts, the state, then the first route.
loadFonts();
applyAddresses();
load();
showUnreadable();
cleanState();
$('#syncLayout').value = S.syncLayout || '';
setSyncMin(!!S.syncMin);
route();
