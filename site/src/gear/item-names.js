// The game's names of item records, by record path, looked up while the game
// data is open: "Still needed" matches what a character holds to the
// offerings by these names. Nothing is stored: the names go with the game data.
const names = new Map();  // record key → name ('' for a record without one)
let generation = 0;

const key = (base) => String(base).toLowerCase().replace(/\\/g, '/');

export const ItemNames = {
  open: false,  // the game data is open: names can be looked up

  get(base) { return names.get(key(base)); },

  // Looks up the names not known yet through `name` (record path → promise
  // of its name); true when any was added. A failed read is not kept: the
  // next look-up asks again.
  async lookUp(name, bases) {
    const missing = [...new Set(bases.map(key))].filter((k) => !names.has(k));
    if (!missing.length) return false;
    const gen = generation;
    const got = await Promise.all(missing.map((k) => name(k).then((n) => n || '', () => undefined)));
    if (gen !== generation) return false;  // the game data changed meanwhile
    let added = false;
    missing.forEach((k, i) => {
      if (got[i] === undefined) return;
      names.set(k, got[i]);
      added = true;
    });
    return added;
  },

  // Forgets every name; `open` says whether game data is there to ask.
  reset(open) {
    generation++;
    names.clear();
    this.open = open;
  },
};
