// Companion mode: `AppMode` runs sync and gear data through the companion and
// draws the app panel (filled in with the companion panel work).
const AppMode = {
  start() {},
};
