// Companion mode: `AppMode` runs save sync and the gear data through the
// companion's roots, and draws the app panel in the wizard in place of the
// browser's steps.
import { $, toast } from '../shell/shared.js';
import { APP } from '../shell/link.js';
import { Game } from '../gear/game.js';
import { Sync } from '../sync/sync.js';
import { dropUnreadCopies } from '../sync/copies.js';
import { appDirHandle } from './handles.js';
import { setGame, setSync, takeApp } from '../state/session.js';
import { saveRootHandle } from './save-root.js';

export const AppMode = {
  updateTold: false,  // "updated to" is said once per page load

  async start() {
    $('#wzStep1').hidden = true;
    $('#wzStep2').hidden = true;
    $('#bkNote').textContent = 'The app already saves your progress on this PC every day. Use this to move it to another PC or keep an extra copy.';
    takeApp(APP);
    dropUnreadCopies();
    this.startSaves();
    if (APP.updatedFrom && !this.updateTold) {
      this.updateTold = true;
      toast(`Cairnkeeper updated to v${APP.version}`);
    }
    await this.startGear();
  },

  // `fresh` when the player chose another save folder: every save is read.
  startSaves(fresh = false) {
    if (!(APP.roots && APP.roots.length)) {
      if (Sync.live) Sync.stop();
      setSync('off', 'No Grim Dawn saves found on this PC yet. Play a character, then click Sync Grim Dawn. Sync options lists where it looked.', 'warn');
      return;
    }
    Sync.startWith(saveRootHandle(), fresh);
  },

  async startGear() {
    if (!(APP.game && APP.game.found)) {
      Game.drop();
      // Sync options shows this line too, where "in Sync options" would point at itself.
      setGame('Grim Dawn install not found. Set the game folder<span class="off-panel"> in Sync options</span> to see gear names.', 'warn');
      return;
    }
    await Game.openWith(appDirHandle('game'));
  },
};
