// The Journey's plot geometry and words: the curve's points, the marks, the
// axis at a narrow width, the event lines and the milestones of a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PAD, levelPoints, plotGeometry } from '../../site/src/journey/plot.js';
import { encode } from '../../site/src/journey/journal.js';
import { eventText, hoursText, milestoneText, milestones, playText } from '../../site/src/journey/words.js';

const T = 1767225600;
const H = 3600;
// A run first seen at level 1, levelling over ten hours, with Elite at 6 h.
const run = [
  ['f', T, 0, 1, 0, 0, 0, 0, 0],
  ['l', T, 2 * H, 20],
  ['s', T, 3 * H, 1515, 0],
  ['l', T, 5 * H, 50],
  ['d', T, 6 * H, 1],
  ['s', T, 7 * H, 673, 1],
  ['p', T, 10 * H, 5],
];

test('the curve has a point at each level change and runs on to the latest play time', () => {
  assert.deepEqual(levelPoints(run), [[0, 1], [2 * H, 20], [5 * H, 50], [10 * H, 50]]);
  assert.deepEqual(levelPoints([]), []);
});

test('the plot places points, marks and ticks inside its frame', () => {
  const g = plotGeometry([run, [['f', T, 0, 30, 0, 0, 0, 0, 0], ['l', T, 20 * H, 60], ['h', T, 20 * H, 60]]], 400, 240);
  const { x0, x1, y0, y1 } = g.frame;
  assert.deepEqual([x0, x1, y0, y1], [PAD.left, 400 - PAD.right, 240 - PAD.bottom, PAD.top]);
  assert.equal(g.hours, 20, 'the longest run sets the time axis');
  const [own, other] = g.lines;
  const x = (h) => Math.round((x0 + (h / 20) * (x1 - x0)) * 10) / 10;
  const y = (l) => Math.round((y0 - (l / 100) * (y0 - y1)) * 10) / 10;
  assert.deepEqual(own.points, [[x(0), y(1)], [x(2), y(20)], [x(5), y(50)], [x(10), y(50)]]);
  assert.equal(own.d, own.points.map(([a, b], i) => `${i ? 'L' : 'M'}${a} ${b}`).join(''));
  assert.deepEqual(other.points, [[x(0), y(30)], [x(20), y(60)]]);
  assert.deepEqual(g.lines.map((l) => l.fell), [false, true], 'the run that ended in a death');
  assert.deepEqual(g.diffs.map((m) => [m.x, m.diff]), [[x(6), 1]]);
  assert.deepEqual(g.shrines.map((m) => [m.x, m.y, m.key, m.diff]), [[x(3), y(20), 1515, 0], [x(7), y(50), 673, 1]]);
  const gaps = g.xTicks.slice(1).map((t, i) => t.x - g.xTicks[i].x);
  assert.ok(Math.min(...gaps) >= 64, 'time labels have room at 400 px');
  assert.equal(g.xTicks[g.xTicks.length - 1].x, x1);
});

test('a run without play time still gets an axis', () => {
  const g = plotGeometry([[['f', T, 0, 1, 0, 0, 0, 0, 0]]], 400, 240);
  assert.ok(g.hours > 0);
  assert.deepEqual(g.lines[0].points, [[PAD.left, g.yTicks[0].y]], 'one point, at level 1');
});

test('events read in the player\'s words', () => {
  const name = (k) => ({ 1515: 'The Burial Cave' })[k];
  for (const [e, text] of [
    [['f', T, 65 * 60, 12, 0, 3, 2, 0, 0], 'First seen at level 12 · 1 h 5 m played'],
    [['l', T, 6 * H + 12 * 60, 50], 'Reached level 50 · 6 h 12 m played'],
    [['d', T, 45 * 60, 2], 'Entered Ultimate · 45 m played'],
    [['s', T, 0, 1515, 1], 'Restored The Burial Cave — Elite'],
    [['p', T, 0, 14], '14 devotion points unlocked'],
    [['p', T, 0, 1], '1 devotion point unlocked'],
    [['c', T, 0, 150], 'Crucible best wave 150'],
    [['x', T, H, 1], 'Died · first death · 1 h 0 m played'],
    [['x', T, H, 3], 'Died · death 3 · 1 h 0 m played'],
    [['h', T, 30 * H, 57], '† Fell at level 57 · 30 h 0 m played'],
  ]) assert.equal(eventText(e, name), text);
});

test('milestones give play times, an upper bound before the journal, and shrines per hour', () => {
  const done = { normal: { 1515: 1, 7546: 1 }, elite: { 673: 1 }, ultimate: {} };
  const m = milestones({ journal: encode(run), done, snap: { stats: { playTime: 12 * H } } });
  assert.deepEqual(m.levels.map(milestoneText), ['5 h 0 m', '–', '–']);
  assert.deepEqual(m.diffs.map(milestoneText), ['6 h 0 m', '–']);
  assert.equal(m.perHour, 3 / 12);

  const late = milestones({ journal: encode([['f', T, 50 * H, 95, 1, 30, 20, 0, 0], ['l', T, 60 * H, 100]]), done: {} });
  assert.deepEqual(late.levels.map(milestoneText), ['≤ 50 h 0 m', '≤ 50 h 0 m', '60 h 0 m']);
  assert.deepEqual(late.diffs.map(milestoneText), ['≤ 50 h 0 m', '–']);
  assert.equal(late.perHour, 0);
  assert.equal(milestones({}).perHour, null, 'no play time, no rate');
  assert.equal(playText(59), '0 m');
});

test('a single reading is a point; runs compare by level reached too; time labels in hours and minutes', () => {
  const once = [['f', T, 34 * H, 28, 0, 0, 0, 0, 0]];
  const g = plotGeometry([run, once], 400, 240);
  assert.deepEqual(g.lines.map((l) => l.dot), [false, true]);
  assert.equal(g.hours, 40, 'the point read at 34 h is drawn, and the axis reaches it');
  const byLevel = plotGeometry([run, once], 400, 240, 'level');
  const { x0, x1, y0 } = byLevel.frame;
  assert.deepEqual(byLevel.xTicks.map((t) => t.level), [1, 25, 50, 75, 100]);
  assert.equal(byLevel.xTicks[4].x, x1);
  assert.equal(byLevel.lines[1].points[0][0], Math.round((x0 + 0.28 * (x1 - x0)) * 10) / 10, 'level 28 along the bottom');
  assert.equal(byLevel.yTicks[0].y, y0, 'play time up the side from 0');
  assert.deepEqual(byLevel.diffs.map((m) => [m.x, m.diff]), [[Math.round((x0 + 0.5 * (x1 - x0)) * 10) / 10, 1]], 'Elite entered at level 50');
  assert.deepEqual([0.25, 0.5, 1, 1.25, 2, 10.5].map(hoursText), ['15 m', '30 m', '1 h', '1 h 15 m', '2 h', '10 h 30 m']);
});

test('a difficulty only the save\'s byte allows is "unlocked"; one entered by the rule keeps its time', () => {
  const old = encode([['f', T, 105 * 60, 28, 2, 0, 0, 0, 0]]);  // written when the byte stood for "entered"
  const m = milestones({ journal: old, entered: 0, snap: { greatestDifficulty: 2 } });
  assert.deepEqual(m.diffs.map(milestoneText), ['unlocked', 'unlocked']);
  const some = milestones({ journal: encode([['f', T, 105 * 60, 60, 1, 0, 0, 0, 0]]), entered: 1, snap: { greatestDifficulty: 1 } });
  assert.deepEqual(some.diffs.map(milestoneText), ['≤ 1 h 45 m', '–']);
});
