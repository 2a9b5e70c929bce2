// The size the journals add to the tracker state, and what that costs a save:
// 300 characters made from the real saves' snapshots as sync stores them,
// with gear names of the shape and a typical size the gear lookup stores (it
// runs for every character in companion mode; stand-ins, since the test
// fixtures hold no game database for the real saves' items), first without
// journals, then with every character's journal full: a whole run replayed read by read through `record`, so that
// trimming has shaped it. A save turns the whole state into JSON text (then
// local storage and, 400 ms later, the companion); the figure is that text's
// length and the time to make it, in node and in Chromium (there with the
// write to local storage, as the page's save does it).
// Usage: node bench/journal-bench.mjs [characters]
import fs from 'node:fs';
import path from 'node:path';
import { fixtures, loadModules } from '../tests/page/page-modules.mjs';
import { launch } from '../tests/e2e/browser.mjs';
import { JOURNAL_CAP, decode, noteRead, pointOf } from '../site/src/journey/journal.js';

const CHARS = Number(process.argv[2]) || 300;
// A save with full journals against one without: the work of a save grows
// with the text, which journals may lengthen by a fifth at most.
const GOAL_SAVE_RATIO = 1.25;

const { GDSave, UID_TO_SHRINE, SHRINES } = await loadModules(['tracker/catalogue.js']);
const dir = path.join(fixtures, 'saves');
const saves = fs.readdirSync(dir).sort().map((d) => fs.readFileSync(path.join(dir, d, 'player.gdc')));

const keysOf = (list, value) => Object.fromEntries((list || []).map((k) => [k, value]));
// A character record as sync writes it from one save.
function character(i) {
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
function fullJournal() {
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

// The JSON text of each state: its length, and the best time to make it over
// rounds in which the states take turns (other work on the shared machine
// only ever adds to a run, and comes and goes).
function saveCosts(states) {
  const best = states.map((st) => ({ chars: JSON.stringify(st).length, ms: Infinity }));
  for (let round = 0; round < 12; round++) {
    states.forEach((st, i) => {
      for (let k = 0; k < 4; k++) {
        const t0 = process.hrtime.bigint();
        JSON.stringify(st);
        best[i].ms = Math.min(best[i].ms, Number(process.hrtime.bigint() - t0) / 1e6);
      }
    });
  }
  return best;
}

// The page's save in Chromium: the JSON text and its write to local storage.
// The states take turns, several rounds, each state's best run kept: local
// storage's time wanders a lot from one moment to the next.
async function browserSaves(states) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.route('http://bench.invalid/', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html>' }));
    await page.goto('http://bench.invalid/');
    return await page.evaluate((sts) => {
      const best = sts.map(() => ({ ms: Infinity, refused: false }));
      for (let round = 0; round < 8; round++) {
        sts.forEach((state, i) => {
          for (let k = 0; k < 4; k++) {
            const t0 = performance.now();
            // As the page's save: a write the storage refuses (over its quota) is let go.
            try {
              localStorage.setItem('qarn-tracker-v1', JSON.stringify(state));
            } catch {
              best[i].refused = true;
            }
            best[i].ms = Math.min(best[i].ms, performance.now() - t0);
          }
          localStorage.clear();
        });
      }
      return best;
    }, states);
  } finally {
    await browser.close();
  }
}

const chars = Array.from({ length: CHARS }, (_, i) => character(i));
const state = { chars, active: chars[0].id, diff: 'normal', exp: { AoM: true, FG: true, FoA: true }, savedAt: Date.now() };
// Both states as copies, so that both hold plain strings: strings joined by
// the stand-ins above cost more to write out until something flattens them.
const today = structuredClone(state);

const t0 = process.hrtime.bigint();
const journal = fullJournal();
const replayMs = Number(process.hrtime.bigint() - t0) / 1e6;
const reads = 1 + 3 * SHRINES.length + 170;
for (const c of chars) c.journal = journal;
const full = structuredClone(state);
const [without, withJournals] = saveCosts([today, full]);
const [pageWithout, pageWith] = await browserSaves([today, full]);

const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const ms = (n) => `${n.toFixed(1)} ms`;
const inPage = (r) => `${ms(r.ms)} in Chromium${r.refused ? ' (local storage refused it: over its quota)' : ''}`;
const ratio = withJournals.ms / without.ms;
console.log(`journal of a whole run: ${decode(journal).length} events (cap ${JOURNAL_CAP}) after ${reads} reads, ${journal.length} characters; `
  + `${(replayMs * 1000 / reads).toFixed(0)} µs to note a read`);
console.log(`state of ${CHARS} characters without journals: ${kb(without.chars)}; save: JSON text ${ms(without.ms)} in node, ${inPage(pageWithout)}`);
console.log(`state of ${CHARS} characters with full journals: ${kb(withJournals.chars)} (+${(100 * (withJournals.chars / without.chars - 1)).toFixed(0)}%); `
  + `save: JSON text ${ms(withJournals.ms)} in node, ${inPage(pageWith)}`);
console.log(`save's JSON text with journals / without: ${ratio.toFixed(2)} (goal ≤ ${GOAL_SAVE_RATIO}) ${ratio <= GOAL_SAVE_RATIO ? 'ok' : 'OVER'}`);
