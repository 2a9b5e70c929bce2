// What a change to the state sends the companion, and how a page's unsent
// work merges with what another window stored meanwhile. The companion's side
// (remove, then put in place by id, new ones at the end) is played here by
// `applied`, so every diff is checked by the state it leaves.
import test from 'node:test';
import assert from 'node:assert/strict';
import { changeBody, cut, diff, empty, merge } from '../../site/src/state/change.js';

const rec = (id, level = 1) => ({ id, name: id.toUpperCase(), level });
const st = (chars, more = {}) => ({ diff: 'normal', ...more, chars });

// The companion's copy after `change`: what /api/state/change does.
function applied(sent, change) {
  const records = new Map([...sent.records].filter(([id]) => !change.remove.includes(id)));
  for (const text of change.put) records.set(JSON.parse(text).id, text);
  return { records, rest: change.rest ?? sent.rest };
}

test('a change sends the records it touched, and leaves the companion with the page\'s state', () => {
  const a = rec('a'), b = rec('b'), c = rec('c');
  const cases = [
    ['nothing changed', st([a, b]), st([a, b]), { put: [], remove: [], rest: false }],
    ['one record changed', st([a, b, c]), st([a, rec('b', 2), c]), { put: ['b'], remove: [], rest: false }],
    ['a record added at the end', st([a]), st([a, b]), { put: ['b'], remove: [], rest: false }],
    ['a record removed', st([a, b, c]), st([a, c]), { put: [], remove: ['b'], rest: false }],
    ['only the rest changed', st([a]), st([a], { diff: 'elite' }), { put: [], remove: [], rest: true }],
    ['a record put first: the rest of the list again', st([a, b, c]), st([c, a, b]), { put: ['c', 'a', 'b'], remove: ['a', 'b', 'c'], rest: false }],
    ['two swapped at the end', st([a, b, c]), st([a, c, b]), { put: ['c', 'b'], remove: ['b', 'c'], rest: false }],
    ['from nothing', st([]), st([a, b]), { put: ['a', 'b'], remove: [], rest: false }],
  ];
  for (const [name, before, after, want] of cases) {
    const sent = cut(before);
    const change = diff(sent, cut(after));
    assert.deepEqual(change.put.map((t) => JSON.parse(t).id), want.put, name);
    assert.deepEqual(change.remove, want.remove, name);
    assert.equal(change.rest !== null, want.rest, name);
    assert.equal(empty(change), name === 'nothing changed', name);
    const left = applied(sent, change);
    assert.deepEqual([...left.records], [...cut(after).records], name);
    assert.equal(left.rest, cut(after).rest, name);
  }
});

test('a list that can\'t travel as records cuts to null: the whole state goes', () => {
  for (const chars of [[null], [{ name: 'no id' }], [rec('a'), rec('a')], [{ id: 'x'.repeat(65) }], [[1]]]) {
    assert.equal(cut(st(chars)), null, JSON.stringify(chars));
  }
  assert.notEqual(cut({ diff: 'normal' }), null);
});

test('the body carries the records as they were cut, and only what changed', () => {
  const sent = cut(st([rec('a')]));
  const change = diff(sent, cut(st([rec('a', 7), rec('b')])));
  assert.deepEqual(JSON.parse(changeBody(12, change)), { base: 12, put: [rec('a', 7), rec('b')] });
  const removed = diff(sent, cut(st([], { diff: 'elite' })));
  assert.deepEqual(JSON.parse(changeBody(3, removed)), { base: 3, remove: ['a'], rest: { diff: 'elite' } });
});

test('merging: this page\'s unsent records win, the rest is the other window\'s, nothing is lost', () => {
  const a = rec('a'), b = rec('b'), c = rec('c');
  const cases = [
    // name, what both last had, what this page has now, what the other window stored, the merged records
    ['each changed another record', [a, b], [rec('a', 5), b], [a, rec('b', 9)], [rec('a', 5), rec('b', 9)]],
    ['both changed the same record: this page\'s', [a, b], [rec('a', 5), b], [rec('a', 9), b], [rec('a', 5), b]],
    ['each added one', [a], [a, b], [a, c], [a, c, b]],
    ['this page removed one the other changed', [a, b], [a], [a, rec('b', 9)], [a]],
    ['the other removed one this page left alone', [a, b], [a, b], [a], [a]],
    ['the other removed one this page changed', [a, b], [a, rec('b', 5)], [a], [a, rec('b', 5)]],
  ];
  for (const [name, base, mine, theirs, want] of cases) {
    const merged = merge(st(theirs, { diff: 'elite' }), st(mine), cut(st(base)));
    assert.deepEqual(merged.chars, want, name);
    assert.equal(merged.diff, 'elite', `${name}: the rest is theirs when this page's is unchanged`);
  }
  const mineRest = merge(st([a], { diff: 'elite' }), st([a], { diff: 'ultimate' }), cut(st([a])));
  assert.equal(mineRest.diff, 'ultimate');
});
