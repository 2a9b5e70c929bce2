// Start-up tail: main.js imports it last, once every other module has run. A page opened
// on "#live" is the live window and runs only the live view.
import { APP } from './link.js';
import { AppMode } from '../app/mode.js';
import { Game } from '../gear/game.js';
import { LivePlay } from '../live/play.js';
import { Sync } from '../sync/sync.js';
import { start } from './start.js';

const liveWindow = location.hash === '#live';
if (liveWindow) document.documentElement.classList.add('livewin');
start(() => {
  if (liveWindow) {
    LivePlay.start();
  } else if (APP) {
    AppMode.start();
  } else {
    Sync.resume();
    Game.resume();
  }
});
