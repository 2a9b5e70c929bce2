// A character's journal: the events between two reads of its save, the
// start of a journal, the close at a hardcore death, and trimming to the cap.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { JOURNAL_CAP, changes, decode, encode, noteRead, pointOf, record, trim } from '../../site/src/journey/journal.js';

const T = 1767225600;
const point = (p = {}) => ({
  level: 12, play: 3600, diff: 0, devotion: 4, deaths: 0, wave: 0,
  ...p, shrines: { normal: [1515], elite: [], ultimate: [], ...p.shrines },
});

test('two reads in a row give the events of what changed', () => {
  for (const [what, after, hc, events] of [
    ['nothing', {}, true, []],
    ['a level', { level: 13, play: 4000 }, true, [['l', T, 4000, 13]]],
    ['three levels at once give the one reached', { level: 15 }, true, [['l', T, 3600, 15]]],
    ['two difficulties at once', { diff: 2 }, true, [['d', T, 3600, 1], ['d', T, 3600, 2]]],
    ['a shrine, on each difficulty its own', { shrines: { normal: [1515, 7546], elite: [1515] } }, true,
      [['s', T, 3600, 7546, 0], ['s', T, 3600, 1515, 1]]],
    ['devotion points', { devotion: 6 }, true, [['p', T, 3600, 6]]],
    ['a best Crucible wave', { wave: 20 }, true, [['c', T, 3600, 20]]],
    ['a softcore death', { deaths: 2 }, false, [['x', T, 3600, 2]]],
    ['a hardcore death', { deaths: 1 }, true, [['h', T, 3600, 12]]],
    ['a save without statistics keeps the last play time', { play: undefined, level: 13, wave: undefined, deaths: undefined }, true,
      [['l', T, 3600, 13]]],
    ['a save without bio keeps quiet about devotion', { devotion: undefined }, true, []],
  ]) assert.deepEqual(changes(point(), point(after), hc, T), events, what);
});

test('a journal starts with its character as first seen, whatever came before', () => {
  const mid = point({ level: 40, play: 72000, diff: 1, devotion: 20, wave: 10, shrines: { elite: [673] } });
  for (const [what, journal, before] of [
    ['a character just made', undefined, null],
    ['one synced before journals existed', [], point()],
  ]) assert.deepEqual(record(journal, before, mid, true, T), [['f', T, 72000, 40, 1, 20, 2, 0, 10]], what);

  const deadAtFirstSight = record([], null, point({ deaths: 1 }), true, T);
  assert.deepEqual(deadAtFirstSight.map((e) => e[0]), ['f', 'h']);

  const begun = record([], null, point(), true, T);
  assert.equal(record(begun, null, mid, true, T + 60), begun, 'a journal under way never starts over');
});

test('a hardcore death closes the journal', () => {
  let j = record([], null, point(), true, T);
  j = record(j, point(), point({ level: 13 }), true, T + 60);
  j = record(j, point({ level: 13 }), point({ level: 13, deaths: 1 }), true, T + 120);
  assert.deepEqual(j.map((e) => e[0]), ['f', 'l', 'h']);
  assert.equal(record(j, point({ level: 13 }), point({ level: 20, deaths: 1, devotion: 9 }), true, T + 180), j);
});

test('trimming keeps the first and the latest events, shrines, difficulties and milestone levels', () => {
  const long = [['f', T, 0, 1, 0, 0, 0, 0, 0]];
  // One event a minute: three devotion counts, a level, every other level a shrine.
  const at = (kind, ...values) => long.push([kind, T + long.length * 60, long.length * 60, ...values]);
  for (let level = 2; level <= 100; level++) {
    for (let i = 0; i < 3; i++) at('p', long.length);
    at('l', level);
    if (level % 2) at('s', 1000 + level, 0);
  }
  at('d', 1);
  const out = trim(long);
  assert.ok(out.length <= JOURNAL_CAP, `${out.length} events`);
  assert.equal(out[0], long[0]);
  assert.deepEqual(out.slice(-100), long.slice(-100), 'the latest hundred stay as they were');
  const kept = (kind) => out.filter((e) => e[0] === kind).length;
  assert.equal(kept('s'), long.filter((e) => e[0] === 's').length);
  assert.equal(kept('d'), 1);
  for (const m of [50, 94, 100]) assert.ok(out.some((e) => e[0] === 'l' && e[3] === m), `level ${m}`);
  assert.deepEqual(out.map((e) => e[2]), [...out.map((e) => e[2])].sort((a, b) => a - b), 'still in order');

  // With nothing left to thin, the oldest after the first go.
  const shrines = [long[0], ...Array.from({ length: 320 }, (_, i) => ['s', T + i, i, i, 2])];
  const cut = trim(shrines);
  assert.equal(cut.length, JOURNAL_CAP);
  assert.equal(cut[0], shrines[0]);
  assert.equal(cut[cut.length - 1], shrines[shrines.length - 1]);
  assert.equal(cut[1][3], 320 - JOURNAL_CAP + 1);
});

test('a journal under the cap is left as it is', () => {
  const j = record([], null, point(), true, T);
  assert.equal(trim(j), j);
  assert.equal(record(j, point(), point(), true, T + 4), j, 'an unchanged save adds nothing');
});

test('the stored text gives back the events, and passes over what isn\'t one', () => {
  const list = [['f', T, 600, 1, 0, 0, 0, 0, 0], ['l', T + 90, 4000, 13], ['s', T + 95, 3990, 92197, 2], ['h', T + 100, 4100, 13]];
  const text = encode([...list.slice(0, 2), ['p', T + 90, 4000, 7], ...list.slice(2)]);
  assert.equal(text.split(' ')[2], 'p7', 'an event of the same read as the one before leaves out the times');
  assert.ok(text.length < JSON.stringify(list).length / 2, text);
  const back = [...list.slice(0, 2), ['p', T + 90, 4000, 7], ...list.slice(2)];
  assert.deepEqual(decode(text), back, 'a play time that went back survives too');
  assert.deepEqual(decode(`${text} zz1,2,3 l1,,2 l l1,2 s1`), back);
  for (const bad of [undefined, null, 42, ['l', 1, 2, 3], '']) assert.deepEqual(decode(bad), []);
});

test('a read notes its changes on the character, and leaves the text alone when nothing changed', () => {
  const c = { hc: true, level: 12, snap: { stats: { playTime: 3600, deaths: 0 }, greatestDifficulty: 0 }, done: { normal: { 1515: 1 } } };
  assert.equal(pointOf({ level: 3 }), null, 'a character without a snapshot has no point yet');
  noteRead(c, pointOf(c), T * 1000);
  const first = c.journal;
  assert.deepEqual(decode(first), [['f', T, 3600, 12, 0, 0, 1, 0, 0]]);
  noteRead(c, pointOf(c), T * 1000 + 4000);
  assert.equal(c.journal, first);
  const before = pointOf(c);
  Object.assign(c, { level: 13, snap: { ...c.snap, stats: { playTime: 3700, deaths: 0 } } });
  noteRead(c, before, T * 1000 + 8000);
  assert.deepEqual(decode(c.journal).map((e) => e[0]), ['f', 'l']);
});
