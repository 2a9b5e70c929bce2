// Game folder and gear: `Game` reads the game's item data (filled in with
// the game-folder work).
const Game = {
  resume() {},
};
