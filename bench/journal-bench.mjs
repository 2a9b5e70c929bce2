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
import { launch } from '../tests/e2e/browser.mjs';
import { JOURNAL_CAP, decode } from '../site/src/journey/journal.js';
import { SHRINES, character, fullJournal } from './bench-characters.mjs';

const CHARS = Number(process.argv[2]) || 300;
// A save with full journals against one without: the work of a save grows
// with the text, which journals may lengthen by a fifth at most.
const GOAL_SAVE_RATIO = 1.25;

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
