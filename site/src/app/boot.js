/* global APP, AppMode, Game, LivePlay, Sync */
// Start-up tail: runs last, once every module above is defined. A page opened
// on "#live" is the live window and runs only the live view.
if (location.hash === '#live') {
  document.documentElement.classList.add('livewin');
  LivePlay.start();
} else if (APP) {
  AppMode.start();
} else {
  Sync.resume();
  Game.resume();
}
