/* global $, APP, Game, Sync, appDirHandle, drawAppPanel, setStatus, toast, saveRootHandle */
/* exported AppMode */
// Companion mode: `AppMode` runs save sync and the gear data through the
// companion's roots, and draws the app panel in the wizard in place of the
// browser's steps.
const AppMode = {
  updateTold: false,  // "updated to" is said once per page load

  async start() {
    $('#wzStep1').hidden = true;
    $('#wzStep2').hidden = true;
    $('#bkNote').textContent = 'The app already saves your progress on this PC every day. Use this to move it to another PC or keep an extra copy.';
    drawAppPanel();
    this.startSaves();
    if (APP.updatedFrom && !this.updateTold) {
      this.updateTold = true;
      toast(`Cairnkeeper updated to v${APP.version}`);
    }
    await this.startGear();
  },

  startSaves() {
    if (!(APP.roots && APP.roots.length)) {
      if (Sync.live) Sync.stop();
      setStatus('sync', 'No Grim Dawn saves found on this PC yet. Play a character, then click Sync Grim Dawn.', 'warn');
      return;
    }
    Sync.startWith(saveRootHandle());
  },

  async startGear() {
    if (!(APP.game && APP.game.found)) {
      Game.drop();
      setStatus('game', 'Grim Dawn install not found. Set the game folder in Sync options to see gear names.', 'warn');
      return;
    }
    await Game.openWith(appDirHandle('game'));
  },
};
