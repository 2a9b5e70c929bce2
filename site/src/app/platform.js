/* global APP, STEAM_PATH */
/* exported steamUserdata */
// The player's system, for the wording of folder paths in web mode: Linux
// players run the game under Proton, whose folders differ from Windows'. The
// root element carries `linux` there, and the wizard's Windows texts give way
// to Linux ones. (The app's panel has the companion's own paths.)
const ON_LINUX = /linux/i.test(navigator.userAgentData?.platform || navigator.platform || '')
  && !/android/i.test(navigator.userAgent);
if (ON_LINUX && !APP) document.documentElement.classList.add('linux');

// Where Steam keeps every account's data: copied for the folder window.
function steamUserdata() {
  return ON_LINUX ? '~/.local/share/Steam/userdata' : STEAM_PATH;
}
