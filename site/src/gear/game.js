// Game folder and gear: `Game` opens the game's item databases and English
// text and describes each character's gear with them. Web mode: the folder
// upload, whose files are then kept in the browser store, or a remembered
// folder handle; companion mode: the companion's "game" root, read by ranges.
// The descriptions stay on the characters when the game data goes.
import { esc } from '../shell/shared.js';
import { now, set, setGame } from '../state/session.js';
import { kv } from '../shell/browser-kv.js';
import { GDDB } from '../shell/readers.js';
import { get, update } from '../state/store.js';
import { collectGameFiles, keepGameUploads } from './game-files.js';
import { ItemNames } from './item-names.js';
import { charsHeld, heldBases } from '../tracker/held.js';
import { GEAR_V, hasGearNames } from './gear-names.js';

export const Game = {
  data: null,   // the opened game; null while there is none
  opening: 0,   // counts openings and forgettings: the last one started wins
  forgotten: -1,  // the count when the game data was last forgotten
  said: '',     // the status line the opened game earned
  items: 0,     // equipped items looked up in the opened game,
  known: 0,     // and how many of them it knows
  unmatched: false,
  lookupErrors: new Map(),  // character id → why its gear couldn't be looked up

  get ready() { return !!this.data; },

  // Off, on or reconnect: which of the wizard's buttons show.
  buttons(mode) {
    set({ gameButtons: mode });
  },

  status(html, kind) {
    if (kind === 'live') this.said = html;
    setGame(html, kind);
  },

  // What the views know of the gear data: whether it is open, whether it
  // knows the characters' items, why a character's lookup failed, and the
  // game's text of a tag.
  tell() {
    const data = this.data;
    const text = data ? (tag) => data.text(tag) : () => '';
    set({ gear: { ready: this.ready, unmatched: this.unmatched, errors: new Map(this.lookupErrors), text } });
  },

  // Game data that knows none of the characters' equipped items is most
  // likely another version of the game, or the characters a mod's: the line says so.
  checkMatches() {
    const was = this.unmatched;
    this.unmatched = !!this.data && this.items > 0 && !this.known;
    this.tell();
    if (this.unmatched) {
      setGame('No equipped item of any character was found in these game files. '
        + 'The folder may hold another version of Grim Dawn, or your characters were played with a mod.', 'warn');
    } else if (was) {
      this.status(this.said, 'live');
    }
  },

  failed(e, prefix = "Couldn't read the game files: ") {
    this.data = null;
    ItemNames.reset(false);
    this.tell();
    this.buttons('off');
    this.status(prefix + esc(e && e.message), 'warn');
  },

  // Starts an opening: its number, which `use` checks against the latest.
  begin() {
    this.lookupErrors.clear();
    return ++this.opening;
  },

  // Opens the game data from a list of { path, file } for opening `n`; the
  // message says how it went. False when something else started meanwhile.
  async use(n, files, done) {
    const data = await GDDB.openGame(files);
    if (n !== this.opening) return false;
    this.data = data;
    ItemNames.reset(true);
    Object.assign(this, { items: 0, known: 0, unmatched: false });
    this.tell();
    this.buttons('on');
    this.status(done(data), 'live');
    return true;
  },

  connected(data) {
    const n = data.dbs.length;
    return `Connected · ${n} item database${n > 1 ? 's' : ''} · ${data.textCount.toLocaleString()} text entries`;
  },

  async open(dir, n = this.begin()) {
    this.status('Reading game files…', 'live');
    const files = await collectGameFiles(dir);
    if (await this.use(n, files, (d) => this.connected(d))) await this.resolveAll();
  },

  // The companion's "game" root; true when the game data opened.
  async openWith(dir) {
    const n = this.begin();
    try {
      await this.open(dir, n);
      return true;
    } catch (e) {
      if (n === this.opening) this.failed(e);
      return false;
    }
  },

  // The folder picker: the folder is read where it is, nothing is copied.
  async connect() {
    let dir;
    try {
      dir = await showDirectoryPicker({ id: 'gd-game', mode: 'read' });
    } catch (e) {
      if (e && e.name !== 'AbortError') this.failed(e);
      return;
    }
    await kv.put('game', dir).catch(() => {});
    await kv.del('gamefiles', 0).catch(() => {});
    await this.openWith(dir);
  },

  async reconnect() {
    const dir = await kv.get('game').catch(() => null);
    if (!dir) return this.buttons('off');
    try {
      if ((await dir.requestPermission({ mode: 'read' })) === 'granted') await this.open(dir);
    } catch (e) {
      this.failed(e, "Couldn't reconnect: ");
    }
  },

  // At start in web mode: the stored files, else the remembered folder.
  async resume() {
    const stored = await kv.get('gamefiles', 0).catch(() => null);
    if (stored && stored.files) {
      this.status('Opening saved gear data…', 'live');
      try {
        const when = new Date(stored.at).toLocaleDateString();
        if (await this.use(this.begin(), stored.files, () => `Ready · saved in this browser ${esc(when)}`)) await this.resolveAll();
        return;
      } catch {
        this.data = null;
        this.status("Saved gear data couldn't be opened. Pick the game folder again.", 'warn');
      }
    }
    if (typeof showDirectoryPicker !== 'function') return this.buttons('off');
    try {
      const dir = await kv.get('game');
      if (!dir) return this.buttons('off');
      if ((await dir.queryPermission({ mode: 'read' })) === 'granted') return await this.open(dir);
      this.buttons('reconnect');
      this.status('Game folder remembered. Click Reconnect to show gear names.', 'warn');
    } catch (e) {
      this.failed(e);
    }
  },

  // The folder upload: opens the game data from it and keeps the files. A
  // "Forget gear data" pressed meanwhile wins: the files kept by then go again.
  async loadOnce(list) {
    const files = keepGameUploads(list);
    const n = this.begin();
    this.status('Reading game files…', 'live');
    try {
      if (!(await this.use(n, files, () => 'Saving gear data in this browser…'))) return;
    } catch (e) {
      if (n === this.opening) this.failed(e);
      return;
    }
    await this.resolveAll();
    if (n !== this.opening) return;
    const at = Date.now();
    try {
      await kv.put('gamefiles', { at, files }, 0);
      if (n !== this.opening) {
        if (this.forgotten === this.opening) await forgetKept();
        return;
      }
      await kv.del('game').catch(() => {});
      this.status(`Ready · saved in this browser ${esc(new Date(at).toLocaleDateString())}, no need to pick it again`, 'live');
      this.checkMatches();
    } catch {
      if (n === this.opening) this.status("Ready for this visit (your browser didn't have room to keep the files, so pick the folder again next time)", 'warn');
    }
  },

  // Forgets the game data and what is kept of it; names already looked up stay.
  async stop() {
    this.forgotten = this.begin();
    this.data = null;
    ItemNames.reset(false);
    this.unmatched = false;
    this.tell();
    await forgetKept();
    this.buttons('off');
    this.status('Not loaded. Gear already looked up stays on each grave.');
  },

  // The companion's game folder is gone or changed: no game data until it opens again.
  drop() {
    this.begin();
    this.data = null;
    ItemNames.reset(false);
    this.unmatched = false;
    this.tell();
  },

  // Names the item records held in bags and stashes; draws again when any is new.
  async nameHeld(bases) {
    const data = this.data;
    if (!data || !bases.length) return;
    try {
      if (await ItemNames.lookUp(data.name, bases)) set({ held: now().held + 1 });
    } catch (e) {
      console.warn('item name lookup failed', e);
    }
  },

  // Describes a character's gear and names the monsters of its statistics.
  resolveChar(c) {
    return this.resolveChars([c]);
  },

  // The same for many characters, stored in one change once all are looked
  // up; a character whose gear reads as it did is left as it is.
  async resolveChars(cs) {
    const data = this.data;
    const held = charsHeld(cs);
    if (held.size) this.nameHeld([...held]);
    if (!data) return;
    const found = [];
    for (const c of cs) {
      const gear = c && c.snap && c.snap.gear;
      if (!gear) continue;
      try {
        found.push(await describeChar(data, c, gear));
      } catch (e) {
        // Said in the status line and in the character's gear dialog; the next
        // opening of the dialog or of the game data tries again.
        if (data !== this.data) continue;
        const message = (e && e.message) || String(e);
        this.lookupErrors.set(c.id, message);
        this.tell();
        this.status(`Couldn't look up ${esc(c.name)}'s gear: ${esc(message)}`, 'warn');
      }
    }
    if (!found.length) return;
    const changed = found.filter((f) => !sameGear(f.c, f));
    if (changed.length) {
      update(() => {
        for (const { c, gearNames, names } of changed) Object.assign(c, { gearNames, names });
      });
    }
    if (data !== this.data) return;
    for (const { c, gearNames } of found) {
      const items = [...gearNames.equipment, ...gearNames.weapons.flat()].filter(Boolean);
      this.items += items.length;
      this.known += items.filter((d) => d.known).length;
      this.lookupErrors.delete(c.id);
    }
    this.checkMatches();
  },

  // Living characters are looked up at every opening, the fallen once.
  async resolveAll() {
    await this.nameHeld(heldBases([...get().chars, ...now().softcore]));
    await this.resolveChars(get().chars.filter((c) => c && c.snap && c.snap.gear && !c.sample && (c.status !== 'fallen' || !hasGearNames(c))));
    this.tell();
  },
};

// A character's gear described with the game data `data`, and the game's
// names of the monsters its statistics name.
async function describeChar(data, c, gear) {
  const describe = async (it) => (it && it.base ? { ...(await data.describe(it)), base: it.base } : null);
  const equipment = await Promise.all((gear.equipment || []).map(describe));
  const weapons = await Promise.all((gear.weapons || []).map((pair) => Promise.all((pair || []).map(describe))));
  const per = (c.snap.stats && c.snap.stats.perDifficulty) || [];
  const tags = [c.killedBy, ...per.flatMap((r) => (r ? [r.greatestMonster, r.lastMonsterHitBy] : []))];
  const names = { ...c.names };
  for (const tag of tags) {
    const text = /^tag/i.test(tag || '') && data.text(tag);
    if (text) names[tag] = text;
  }
  return { c, gearNames: { equipment, weapons, at: Date.now(), v: GEAR_V }, names };
}

// Whether `c` holds the description `found` already (made at another time).
function sameGear(c, found) {
  const text = (g, names) => JSON.stringify([g.equipment, g.weapons, names]);
  return hasGearNames(c) && text(c.gearNames, c.names) === text(found.gearNames, found.names);
}

// The kept game data: the uploaded files and the remembered folder.
function forgetKept() {
  return Promise.all([kv.del('game'), kv.del('gamefiles', 0)].map((p) => p.catch(() => {})));
}
