// Damaged character files: the reader either fails with one of its own texts
// or returns a whole header with warnings; it never hangs or throws anything else.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { fixture, loadModules } from './page-modules.mjs';
import { encodeSave } from '../encoders/save-encoder.mjs';

const page = await loadModules(['tracker/catalogue.js']);
const GDSave = page.GDSave;
const UID_TO_SHRINE = page.UID_TO_SHRINE;

const FATAL = /^(unexpected end of file at \d+|not a Grim Dawn character file|bad string length \d+|bad name length \d+|block \d+ runs past end of file)$/;
const IN_BLOCK = '(unexpected end of file at \\d+|bad string length \\d+|block runs past end of file|overran block|' +
  'bad sack count|bad stash page count|bad skill count|bad list size \\d+|bad shrine list size \\d+|' +
  'written by a newer Grim Dawn than this tracker knows: update Cairnkeeper)';
const WARNING = new RegExp('^block \\d+: ' + IN_BLOCK + '$|' +
  '^block 3: gear not read \\((unexpected end of file at \\d+|bad string length \\d+|overran block|item layout mismatch)\\)$|' +
  '^block (3: bag|4: stash page) \\d+ not read \\((unexpected end of file at \\d+|bad string length \\d+|bad item count \\d+|' +
  'overran its length|item layout mismatch)\\)$');

// A small deterministic generator (mulberry32), so every run fuzzes the same files.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const stats = { threw: 0, returned: 0, warned: 0 };

function check(buf, what) {
  let save;
  try {
    save = GDSave.parse(buf);
  } catch (e) {
    assert.ok(e && typeof e.message === 'string', what);
    assert.match(e.message, FATAL, what);
    stats.threw++;
    return;
  }
  stats.returned++;
  for (const k of ['headerVersion', 'male', 'level', 'dataVersion']) assert.equal(typeof save[k], 'number', what + ' ' + k);
  assert.equal(typeof save.name, 'string', what);
  assert.equal(typeof save.tag, 'string', what);
  assert.equal(typeof save.hardcore, 'boolean', what);
  assert.equal(save.headerVersion >= 2, 'expansionByte' in save, what);
  assert.ok(Array.isArray(save.blocks) && save.blocks.every((id) => Number.isInteger(id) && id >= 0), what);
  if (save.warnings !== undefined) {
    stats.warned++;
    assert.ok(save.warnings.length > 0, what);
    for (const w of save.warnings) {
      assert.match(w, WARNING, what);
      // A warning names a block the reader went through.
      assert.ok(save.blocks.includes(Number(w.match(/^block (\d+)/)[1])), `${what}: ${w}`);
    }
  }
  try {
    GDSave.resolve(save, UID_TO_SHRINE, '');
  } catch (e) {
    assert.equal(e.message, 'shrine lists incomplete', what);
  }
  GDSave.snapshot(save);
}

// A save with something in every block the reader reads, plus unknown blocks.
const richDesc = {
  name: 'Fuzz', level: 40, masteries: [{ id: 3, level: 20 }, { id: 9, level: 12 }],
  shrines: { normal: [1515, 7546, 1517], elite: [1515], ultimate: [92197] },
  found: { elite: [730, 780] }, deaths: 1, killedBy: 'tagMonster',
  equipment: [{ base: 'records/items/head.dbr', prefix: 'records/p.dbr', relic: 'records/r.dbr' },
    { base: 'records/items/amulet.dbr' }],
  weapons: [[{ base: 'records/items/sword.dbr' }, { base: 'records/items/shield.dbr' }]],
  skills: [{ name: 'records/skills/a.dbr', level: 4 }, { name: 'records/skills/b.dbr', level: 2 }],
  patch: {
    3: { sacks: [{ items: [{ base: 'records/items/potion.dbr', stack: 5 }] }, {}] },
    4: { pages: [{ items: [{ base: 'records/items/materia/compa_aethercrystal.dbr', stack: 12, x: 2, y: 3 }] }, {}] },
    5: { lists: [[new Uint8Array(16).fill(1)], [], []] },
    16: { pairs: [['tagA', 3]], souls: 4 },
    12: { raw: [1, 2, 3, 4, 5, 6, 7, 8, 9] },
  },
};
const rich = encodeSave(richDesc);
// Unscrambled (seed 0), a flipped bit stays where it is instead of turning
// everything after it into noise, so the block reader sees local damage.
const plainRich = encodeSave({ ...richDesc, seed: 0 });
const real = fs.readFileSync(fixture('saves', '_TestVanillaFemaleHC', 'player.gdc'));
// The current game's layout: the newer item record, named tabs, an ascendant affix.
const currentDesc = { ...richDesc, seed: 0, patch: { ...richDesc.patch,
  3: { ...richDesc.patch[3], version: 11, equipment: [{ ...richDesc.equipment[0], ascendant: 'records/a.dbr', affixRerolls: 2 }] },
  4: { ...richDesc.patch[4], version: 11, pages: [{ ...richDesc.patch[4].pages[0], name: 'Crystals' }, {}] } } };
const current = encodeSave(currentDesc);

test('the intact files parse without warnings', () => {
  for (const buf of [rich, plainRich, real, current]) assert.equal(GDSave.parse(buf).warnings, undefined);
});

test('a file cut at any offset', () => {
  for (const buf of [rich, real, current]) {
    for (let n = 0; n < buf.length; n++) check(buf.subarray(0, n), 'cut at ' + n);
  }
});

test('flipped bits, torn writes and random bytes', () => {
  const rand = rng(20240611);
  const int = (n) => Math.floor(rand() * n);
  for (let i = 0; i < 5000; i++) {
    const buf = Uint8Array.from([rich, plainRich, plainRich, real, current][i % 5]);
    const flips = 1 + int(4);
    for (let f = 0; f < flips; f++) buf[int(buf.length)] ^= 1 << int(8);
    check(buf, 'flips #' + i);
  }
  // A file half rewritten: the start of one save and the rest of another.
  const other = encodeSave({ name: 'Other', level: 2, seed: 99, shrines: { normal: [673] } });
  for (let i = 0; i < 500; i++) {
    const at = int(Math.min(rich.length, other.length));
    const buf = new Uint8Array(rich.length);
    buf.set(other.subarray(0, at));
    buf.set(rich.subarray(at), at);
    check(buf, 'torn at ' + at);
  }
  // Random bytes, bare and behind a good header (so the block loop sees them).
  const header = rich.subarray(0, 60);
  for (let i = 0; i < 3000; i++) {
    const junk = Uint8Array.from({ length: int(400) }, () => int(256));
    if (i % 2) {
      check(junk, 'random #' + i);
    } else {
      const buf = new Uint8Array(header.length + junk.length);
      buf.set(header);
      buf.set(junk, header.length);
      check(buf, 'header and random #' + i);
    }
  }
  // Every kind of outcome was reached, so the checks above were exercised.
  assert.ok(stats.threw > 0 && stats.returned > 0 && stats.warned > 0, JSON.stringify(stats));
});
