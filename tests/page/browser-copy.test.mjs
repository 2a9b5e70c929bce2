// This browser's copy of the state: what a change writes (checked by the
// state the stored entries make again, as the store applies them), entries
// that don't make a state, and the outbox every write of the state goes
// through (kept, tried again after a delay that doubles, said).
import test, { mock } from 'node:test';
import assert from 'node:assert/strict';
import { cut } from '../../site/src/state/change.js';
import { ORDER, REST, RECORD, SENT, WHOLE, WRITES, holds, nothing, sealOf, sentTag, stateOf, writesOf } from '../../site/src/state/copy-layout.js';
import { makeOutbox } from '../../site/src/state/outbox.js';

const rec = (id, level = 1) => ({ id, name: id.toUpperCase(), level });
const st = (chars, more = {}) => ({ chars, diff: 'normal', ...more });

// The stored entries after `w`: what `browser-copy.writeCopy` does.
function applied(entries, w) {
  const next = w.clear ? new Map() : new Map(entries);
  for (const k of w.del) next.delete(k);
  for (const [k, v] of w.put) next.set(k, v);
  return next;
}
const rows = (entries) => ({
  rest: entries.get(REST),
  order: entries.get(ORDER),
  whole: entries.get(WHOLE),
  records: new Map([...entries].filter(([k]) => k.startsWith(RECORD)).map(([k, v]) => [k.slice(RECORD.length), v])),
});

test('a change writes only what it touched, and the entries make the state again', () => {
  const a = rec('a'), b = rec('b'), c = rec('c');
  const cases = [
    ['nothing changed', st([a, b]), st([a, b]), []],
    ['one record changed', st([a, b, c]), st([a, rec('b', 2), c]), ['c/b']],
    ['a record added', st([a]), st([a, b]), ['c/b', ORDER]],
    ['a record removed', st([a, b, c]), st([a, c]), [ORDER]],
    ['only the rest changed', st([a]), st([a], { diff: 'elite' }), [REST]],
    ['the order moved: the order alone', st([a, b, c]), st([c, a, b]), [ORDER]],
  ];
  for (const [name, before, after, want] of cases) {
    let entries = applied(new Map(), writesOf(null, cut(before)));
    const base = stateOf(rows(entries)).base;
    const w = writesOf(base, cut(after));
    assert.deepEqual(w.put.map(([k]) => k), want, name);
    assert.equal(nothing(w), name === 'nothing changed', name);
    entries = applied(entries, w);
    assert.equal(JSON.stringify(stateOf(rows(entries)).state), JSON.stringify(after), name);
    assert.equal(entries.has('c/b'), after.chars.some((x) => x.id === 'b'), `${name}: a removed record goes`);
  }
});

test('a list that can\'t be cut is kept whole, and the next one that can replaces it', () => {
  const odd = st([{ name: 'no id' }, rec('a')]);
  let entries = applied(new Map([['c/z', '{"id":"z"}'], [ORDER, ['z']], [REST, '{}']]),
    writesOf(null, cut(odd), () => JSON.stringify(odd)));
  assert.deepEqual([...entries.keys()], [WHOLE]);
  const got = stateOf(rows(entries));
  assert.deepEqual(got.state, odd);
  entries = applied(entries, writesOf(got.base, cut(st([rec('a')]))));
  assert.deepEqual([...entries.keys()].sort(), ['c/a', ORDER, REST]);
  assert.deepEqual(stateOf(rows(entries)).state, st([rec('a')]));
});

test('the marker: a write that changes the entries clears it and names itself there; one that changes nothing leaves both', () => {
  const a = rec('a'), b = rec('b');
  const entries = applied(new Map([[SENT, { tag: '"4-a"' }], [WRITES, 't0'], [REST, '{}'], [ORDER, []]]),
    sealOf(writesOf(null, cut(st([a, b]))), 't1'));
  assert.deepEqual([entries.has(SENT), entries.get(WRITES)], [false, 't1']);
  assert.deepEqual(stateOf(rows(entries)).state, st([a, b]));
  const none = writesOf(stateOf(rows(entries)).base, cut(st([a, b])));
  assert.equal(sealOf(none, 't2'), none);
  assert.deepEqual([{ tag: '"7-a"' }, { tag: 7 }, { stamp: 7 }, undefined].map((sent) => sentTag({ sent })),
    ['"7-a"', null, null, null]);
});

test('stored entries hold a state only with the same rest, the same records and the same order', () => {
  const a = rec('a'), b = rec('b'), c = rec('c');
  // As the browser reads them: records in key order, beside the list's order.
  const entries = applied(new Map([['c/z', '{"id":"z"}']]), writesOf(null, cut(st([c, a, b]))));
  const stored = rows(entries);
  stored.records = new Map([...stored.records].sort());
  const base = stateOf(stored).base;
  const cases = [
    ['the same (a record no id names aside)', st([c, a, b]), true],
    ['another order', st([a, b, c]), false],
    ['a record changed', st([c, rec('a', 2), b]), false],
    ['a record fewer', st([c, a]), false],
    ['a record more', st([c, a, b, rec('d')]), false],
    ['the rest changed', st([c, a, b], { diff: 'elite' }), false],
  ];
  for (const [name, state, want] of cases) assert.equal(holds(base, cut(state)), want, name);
  assert.equal(holds(base, null), false, 'a state that can\'t be cut');
  assert.equal(holds(cut(st([a])), cut(st([a]))), true, 'a cut as the base');
});

test('stored entries that don\'t make a state say why; none is no state', () => {
  assert.equal(stateOf(rows(new Map())), null);
  const cases = [
    ['records without the rest', [['c/a', '{}']], /without the rest/],
    ['a rest of another layout', [[REST, { ids: [] }], [ORDER, []]], /unknown layout/],
    ['the order without the rest', [[ORDER, []]], /unknown layout/],
    ['a record missing', [[ORDER, ['a']], [REST, '{}']], /record is missing/],
    ['a record cut short', [[ORDER, ['a']], [REST, '{}'], ['c/a', '{"id":"a"']], SyntaxError],
    ['a rest that is a list', [[ORDER, []], [REST, '[]']], /not a tracker record/],
  ];
  for (const [name, entries, want] of cases) assert.throws(() => stateOf(rows(new Map(entries))), want, name);
});

test('an outbox keeps a failed write, tries again after 1, 2, 4 s and says so, and "stored" once it is', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const answers = ['full', 'full', 'full', ''];
    const sends = [];
    const heard = [];
    const box = makeOutbox(() => { sends.push(1); return answers.shift(); }, (b) => heard.push([b.failures, b.failure, b.retryIn]));
    box.mark();
    box.mark();  // the same task: one write
    await new Promise(setImmediate);
    assert.equal(sends.length, 1);
    assert.equal(box.dirty, true, 'kept');
    for (const ms of [1000, 2000]) {
      mock.timers.tick(ms - 1);
      assert.equal(sends.length, heard.length, `not before ${ms} ms`);
      mock.timers.tick(1);
      await box.inflight;
    }
    mock.timers.tick(4000);
    await box.inflight;
    assert.deepEqual(heard, [[1, 'full', 1000], [2, 'full', 2000], [3, 'full', 4000], [0, '', 4000]]);
    assert.equal(box.dirty, false);

    // A send that throws counts as failed with its message.
    let throws = 1;
    const thrown = makeOutbox(() => { if (throws--) throw new Error('gone'); return ''; }, () => {});
    thrown.mark();
    await new Promise(setImmediate);
    assert.equal(thrown.failure, 'gone');
    mock.timers.tick(1000);
    await thrown.inflight;
    assert.equal(thrown.failures, 0);
  } finally {
    mock.timers.reset();
  }
});

test('changes made while a write is under way go in one write after it, with the latest state', async () => {
  const settle = () => new Promise(setImmediate);
  const pending = [];
  let state = 0;
  const wrote = [];
  const box = makeOutbox(() => { wrote.push(state); return new Promise((r) => pending.push(r)); }, () => {});
  state = 1;
  box.mark();
  await settle();
  for (state = 2; state <= 4; state++) {
    box.mark();
    await settle();
  }
  assert.deepEqual(wrote, [1], 'one write at a time');
  pending[0]('');
  await settle();
  assert.deepEqual(wrote, [1, 5]);
  pending[1]('');
  await box.flush(false);
  assert.deepEqual(wrote, [1, 5]);
  assert.equal(box.dirty, false);
});
