// The app script's entry, and the only module that knows both the services
// and the views: it starts every module in the order written here (no module
// does anything when imported, but for `shell/early.js`, which asks the
// companion first thing), binds what the views ask of the services, and
// starts the page. A page opened on "#live" is the live window and runs only
// the live view.
import './shell/early.js';
import { APP } from './shell/link.js';
import { toast } from './shell/shared.js';
import * as osPaths from './shell/os-paths.js';
import * as store from './state/store.js';
import * as session from './state/session.js';
import { cur, newChar } from './state/characters.js';
import { kv } from './shell/browser-kv.js';
// Services
import { Sync } from './sync/sync.js';
import { forgetCopies } from './sync/copies.js';
import { Game } from './gear/game.js';
import * as lastSave from './hall/last-save.js';
import { AppMode } from './app/mode.js';
import * as away from './app/away.js';
import * as reload from './app/reload.js';
import { LivePlay, liveHandlers } from './live/play.js';
import { loadMapData } from './live/files.js';
// Views
import * as dialogs from './shell/dialogs.js';
import * as unreadableNote from './shell/unreadable-note.js';
import * as backup from './shell/backup.js';
import { keptBackupText, keptBackups } from './app/kept-backups.js';
import * as router from './shell/router.js';
import * as trackerView from './tracker/tracker-view.js';
import * as charDialog from './tracker/char-dialog.js';
import * as charFall from './tracker/char-fall.js';
import * as shrineList from './tracker/shrine-list.js';
import * as shrineMap from './tracker/shrine-map.js';
import { heldNotes } from './tracker/shop.js';
import { accountHeld, heldCounts } from './tracker/held.js';
import * as statsDialog from './tracker/stats-dialog.js';
import * as statusLine from './sync/status-line.js';
import * as syncCard from './sync/card.js';
import * as syncWizard from './sync/wizard.js';
import * as syncDetails from './sync/details.js';
import * as hallView from './hall/hall-view.js';
import * as epitaph from './hall/epitaph.js';
import * as rest from './hall/rest.js';
import * as nemesisBoard from './hall/nemesis-board.js';
import * as graveShare from './hall/grave-share.js';
import * as journey from './journey/journey-view.js';
import * as left from './left/left.js';
import * as all from './all/all.js';
import { chooseChar } from './state/selection.js';
import * as gearWizard from './gear/wizard.js';
import * as gearDialog from './gear/dialog.js';
import * as buildDialog from './gear/build-dialog.js';
import * as appPanel from './app/panel.js';
import * as liveArea from './live/area-view.js';
import * as livePanels from './live/panels.js';
import * as liveQuests from './live/quest-list.js';
import * as liveStatus from './live/status.js';
import { start } from './shell/start.js';

const liveWindow = location.hash === '#live';
if (liveWindow) document.documentElement.classList.add('livewin');

// The order of start-up: the base and the state, then the services, then
// the views, each view subscribing before the stored state is read.
osPaths.init();
store.init();
away.init();
reload.init();
dialogs.init();
unreadableNote.init();
backup.init({ listKept: keptBackups, readKept: keptBackupText });
router.init({ startLive: () => LivePlay.start() });
trackerView.init();
charDialog.init();
charFall.init();
shrineList.init();
shrineMap.init();
statsDialog.init();
statusLine.init();
syncCard.init();
syncWizard.init({
  connect: (kind) => Sync.connect(kind),
  reconnect: () => Sync.reconnect(),
  stop: () => Sync.stop(),
  refresh: () => Sync.refresh(),
  loadOnce: (files) => Sync.loadOnce(files),
  forgetCopies,
  startApp: () => AppMode.start(),
});
syncDetails.init({ refresh: () => Sync.refresh() });
hallView.init({ downloadLastSave: lastSave.downloadLastSave });
epitaph.init();
rest.init({ dropLastSave: lastSave.dropLastSave });
nemesisBoard.init();
graveShare.init();
journey.init();
// The shrines-left view draws what the tracker has and ticks as its list does.
// Softcore saves aren't the tracker's characters, but their maps show what they have left.
const everyone = () => [...store.get().chars, ...session.now().softcore];
const options = () => ({ exp: store.get().exp, spoilers: !!store.get().spoilers });
left.initLeft({
  chars: everyone,
  options,
  held: heldCounts,
  heldNotes,
  appMode: () => !!APP,
  loadMap: loadMapData,
  tick: shrineList.tickByHand,
  mapUrl: shrineMap.outsideMapUrl,
});
// Every character at once, opening one on the tracker as the selector does.
all.initAll({
  chars: everyone,
  mine: (c) => store.get().chars.includes(c),
  options,
  held: heldCounts,
  account: accountHeld,
  heldNotes,
  openTracker: (c) => {
    store.update((s) => chooseChar(s, c));
    location.hash = '';
  },
});
gearWizard.init({
  connect: () => Game.connect(),
  reconnect: () => Game.reconnect(),
  stop: () => Game.stop(),
  loadOnce: (files) => Game.loadOnce(files),
});
gearDialog.init({ resolveChar: (c) => Game.resolveChar(c) });
buildDialog.init();
appPanel.init({ startSaves: (fresh) => AppMode.startSaves(fresh), startGear: () => AppMode.startGear() });
liveArea.init(liveHandlers);
livePanels.init();
liveQuests.init();
liveStatus.init({ retry: liveHandlers.retry });

const started = start(() => {
  if (liveWindow) {
    LivePlay.start();
  } else if (APP) {
    AppMode.start();
  } else {
    Sync.resume();
    Game.resume();
  }
});

// The page's handle for the console and the browser tests: the state's owner
// and its two outboxes (the companion's, this browser's store's), what the
// store holds, the session, the companion's record, the toast, the browser
// store, the gear data, and `started`, which settles once the page has started whole.
globalThis.ck = {
  get: store.get,
  update: store.update,
  subscribe: store.subscribe,
  outbox: store.outbox,
  flush: store.appFlush,
  local: store.local,
  stored: store.storedHere,
  cur,
  newChar: (name, cls, level) => {
    let c;
    store.update((s) => {
      c = newChar(s, name, cls, level);
    });
    return c;
  },
  session: session.now,
  app: () => APP,
  toast,
  kv,
  Game,
  started,
};
