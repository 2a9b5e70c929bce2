// Characters for the benchmarks as sync stores them: records made from the
// real saves' snapshots, with gear names of the shape and a typical size the
// gear lookup stores (stand-ins, since the test fixtures hold no game
// database for the real saves' items), and a whole run's journal.
import fs from 'node:fs';
import path from 'node:path';
import { fixtures, loadModules } from '../tests/page/page-modules.mjs';
import { noteRead, pointOf } from '../site/src/journey/journal.js';

const { GDSave, UID_TO_SHRINE, SHRINES } = await loadModules(['tracker/catalogue.js']);
export { SHRINES };
const dir = path.join(fixtures, 'saves');
const saves = fs.readdirSync(dir).sort().map((d) => fs.readFileSync(path.join(dir, d, 'player.gdc')));

const keysOf = (list, value) => Object.fromEntries((list || []).map((k) => [k, value]));
// A character record as sync writes it from one save.
export function character(i) {
  const gd = GDSave.parse(saves[i % saves.length]);
  const res = GDSave.resolve(gd, UID_TO_SHRINE, '');
  const diffs = ['normal', 'elite', 'ultimate'];
  return JSON.parse(JSON.stringify({
    id: (1e7 + i).toString(36), name: `${gd.name} ${i}`, cls: '', level: gd.bio?.level || gd.level, status: 'alive',
    created: 1767225600000 + i, bonus: 0, link: `main/_${gd.name}${i}`, tag: gd.tag, hc: true, lastSync: 1767225600000,
    snap: GDSave.snapshot(gd), snapVer: 3, killedBy: '',
    done: Object.fromEntries(diffs.map((d) => [d, keysOf(res.restored[d], 1767225600000)])),
    found: Object.fromEntries(diffs.map((d) => [d, keysOf(res.found[d], 1)])),
    gearNames: gearNames(), names: { tagEnemyZombieA01: 'Zombie' },
  }));
}

// What the gear lookup stores for one item: its name, stat lines by
// section, flavour text and picture, in the lengths of a typical legendary.
const line = (i) => `+${i * 7}% Physical Damage to Retaliation and ${i + 1} Cold`;
const item = (i) => ({
  known: true, base: `records/items/gearweapons/swords1h/d${100 + i}_sword.dbr`,
  sections: [{ title: '', lines: [1, 2, 3, 4, 5].map(line) }, { title: 'Augmented', lines: [6, 7, 8].map(line) }],
  name: `Mythical Blade of the Untamed ${i}`, wiki: 'Blade of the Untamed', speed: 'Fast Attack Speed',
  flavor: 'Forged in the ruins of old Arkovia, its edge still hums with the hatred of the forgotten.',
  rarity: 'Legendary', level: 94, req: 94, cls: 'WeaponMelee_Sword', bitmap: 'items/gearweapons/swords1h/bitmaps/d100_sword.tex',
  set: '', component: '', augment: 'Ugdenbog Chant',
});
const gearNames = () => ({ equipment: Array.from({ length: 12 }, (_, i) => item(i)), weapons: [[item(12), item(13)], [item(14), null]], at: 1767225600000, v: 3 });

// A whole run, one read every few minutes of play: levels 1 to 100, every
// shrine on every difficulty, devotion with them, then Crucible waves.
export function fullJournal() {
  const keys = SHRINES.map((s) => s.id);
  const c = { hc: true, level: 1, done: { normal: {}, elite: {}, ultimate: {} },
    snap: { stats: { playTime: 0, deaths: 0, crucibleWave: 0 }, greatestDifficulty: 0, devotionUnlocked: 0 } };
  let mod = 1767225600000;
  let before = null;
  const read = () => {
    mod += 300000;
    c.snap.stats.playTime += 240;
    noteRead(c, before, mod);
    before = pointOf(c);
  };
  read();
  for (let i = 0; i < 3 * keys.length; i++) {
    const d = Math.floor(i / keys.length);
    c.snap.greatestDifficulty = d;
    c.done[['normal', 'elite', 'ultimate'][d]][keys[i % keys.length]] = 1;
    c.snap.devotionUnlocked = Math.min(55, c.snap.devotionUnlocked + 1);
    if (i % 2) c.level = Math.min(100, c.level + 1);
    read();
  }
  for (let wave = 1; wave <= 170; wave++) {
    c.snap.stats.crucibleWave = wave;
    read();
  }
  return c.journal;
}

