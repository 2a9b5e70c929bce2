// Start-up tail: main.js imports it last, once every other module has run. A page opened
// on "#live" is the live window and runs only the live view.
import { APP } from './link.js';
import { AppMode } from '../app/mode.js';
import { Game } from '../gear/game.js';
import { LivePlay } from '../live/play.js';
import { S, save } from '../state/state.js';
import { Sync } from '../sync/sync.js';
import { accountHeld, heldCounts } from '../tracker/held.js';
import { heldNotes } from '../tracker/shop.js';
import { initLeft } from '../left/left.js';
import { initAll } from '../all/all.js';
import { softcoreChars } from '../sync/softcore.js';
import { chooseChar } from '../state/selection.js';
import { loadMapData } from '../live/files.js';
import { outsideMapUrl } from '../tracker/shrine-map.js';
import { start } from './start.js';
import { tickByHand } from '../tracker/shrine-list.js';

// The shrines-left view draws what the tracker has and ticks as its list does.
// Softcore saves aren't the tracker's characters, but their maps show what they have left.
const everyone = () => [...S.chars, ...softcoreChars()];
const options = () => ({ exp: S.exp, spoilers: !!S.spoilers });
initLeft({
  chars: everyone,
  options,
  held: heldCounts,
  heldNotes,
  appMode: () => !!APP,
  loadMap: loadMapData,
  tick: tickByHand,
  mapUrl: outsideMapUrl,
});

// Every character at once, opening one on the tracker as the selector does.
initAll({
  chars: everyone,
  mine: (c) => S.chars.includes(c),
  options,
  held: heldCounts,
  account: accountHeld,
  heldNotes,
  openTracker: (c) => {
    chooseChar(c);
    save();
    location.hash = '';
  },
});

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
