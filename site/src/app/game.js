/* exported Game */
// Game folder and gear: `Game` reads the game's item data (filled in with
// the game-folder work). Until then there is no game data, and the calls
// that sync and the companion panel make do nothing.
const Game = {
  ready: false,
  resume() {},
  resolveChar() {},
  async openWith() {
    return false;
  },
};
