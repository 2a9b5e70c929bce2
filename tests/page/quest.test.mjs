import test from 'node:test';
import assert from 'node:assert/strict';
import { GDQuest } from '../../site/src/readers/quest.js';
import { encodeQst, encodeProgress, byte, script } from '../encoders/quest.mjs';

const plain = (v) => structuredClone(v);

// Every condition and action type with its fields, as the format lists them.
const s = 'records/x.dbr';
const CONDITIONS = [[s, byte(1)], [s, 1, byte(1)], [1], [1], [1], [byte(1)], [s, 1], [s, byte(1)], [1], [s, 1, byte(1)],
  [[s, s], 1], [s, 1, 2, byte(1)], [s, script([[1, byte(2), 0.5, 'arg'], [3, byte(4), 1.5, '']])], [byte(1)], [s, 1, byte(1)],
  [s, 1], [[s], 1], [], [s, byte(1)], [s, byte(1)], [s, byte(1)], [s, 1], [1], [1], [1], [1, byte(1)]];
const ACTIONS = [null, [s, 1], [s], [s, 1], [100], [s, 1], ['records/items/a.dbr', 1], [1], [500], ['tokenA'], [s], [s, script([[1, byte(1), 1, s]])],
  [s], [s], [1], [2], [], [s], [3], [s], ['records/items/b.dbr', 2], [s, 1, 2], [s], [s], [s, 1], [1], [4], [1], [s, byte(0)]];
const cond = (type) => ({ type, args: CONDITIONS[type] });
const act = (type) => ({ type, args: ACTIONS[type] });

test('a quest definition: every condition and action type, rewards gathered per task, texts in order', () => {
  const bytes = encodeQst({
    uid: 0xdeadbeef,
    flags: 2,
    tasks: [
      {
        uid: 11,
        accept: [{ conditions: CONDITIONS.map((_, t) => cond(t)), actions: [act(4), act(1), act(2), act(3), act(5), act(6), act(7)] }],
        objectives: [
          { uid: 21, conditions: [], actions: [act(4), act(8), act(9), act(10), act(11), act(12), act(13), act(14), act(15)] },
          { uid: 22, conditions: [cond(17)], actions: [act(16), act(17), act(18), act(19), act(20), act(21), act(22), act(23), act(24)] },
        ],
        complete: [{ actions: [act(25), act(26), act(27), act(28)] }, { conditions: [cond(0)], actions: [] }],
        blocker: true,
      },
      { uid: 12, accept: [], objectives: [{ uid: 31 }], complete: [] },
    ],
    tables: [
      { locale: 'deDE', strings: ['Gebiet'] },
      { locale: 'enUS', strings: ['Devil\'s Crossing', 'A Quest', 'Task one', 'Do it', '(accept)', 'First goal', 'Second goal', '(done)', '(done 2)', 'Task two', 'Desc two', 'Goal'] },
    ],
  });
  const q = GDQuest.parseQst(bytes);
  assert.deepEqual(plain(q), {
    uid: 0xdeadbeef,
    flags: 2,
    area: "Devil's Crossing",
    name: 'A Quest',
    tagsOk: true,
    tasks: [
      {
        uid: 11, flags: 0, nAccept: 1, nComplete: 2, blocker: true, name: 'Task one', desc: 'Do it',
        objectives: [{ uid: 21, text: 'First goal' }, { uid: 22, text: 'Second goal' }],
        reward: { iron: 200, items: ['records/items/a.dbr', 'records/items/b.dbr'], xp: 500, tokens: ['tokenA'], skill: 2, attr: 3, devotion: 1, tribute: 4 },
      },
      { uid: 12, flags: 0, nAccept: 0, nComplete: 0, blocker: false, name: 'Task two', desc: 'Desc two', objectives: [{ uid: 31, text: 'Goal' }], reward: {} },
    ],
  });
});

test('quest texts: the only table whatever its locale, missing strings, no table at all', () => {
  const task = { uid: 1, objectives: [{ uid: 2 }] };
  const cases = [
    [[{ locale: 'frFR', strings: ['Zone', 'Nom', 'Tâche', 'Desc', 'But'] }], { area: 'Zone', name: 'Nom', task: 'Tâche', goal: 'But', tagsOk: true }],
    [[{ locale: 'enUS', strings: ['Area', 'Name'] }], { area: 'Area', name: 'Name', task: '', goal: '', tagsOk: false }],
    [[{ locale: 'enUS', strings: ['A', 'N', 'T', 'D', 'G', 'extra'] }], { area: 'A', name: 'N', task: 'T', goal: 'G', tagsOk: false }],
    [[], { area: undefined, name: undefined, task: undefined, goal: undefined, tagsOk: false }],
  ];
  for (const [tables, want] of cases) {
    const q = GDQuest.parseQst(encodeQst({ uid: 5, tasks: [task], tables }));
    assert.deepEqual({ area: q.area, name: q.name, task: q.tasks[0].name, goal: q.tasks[0].objectives[0].text, tagsOk: q.tagsOk }, want);
  }
});

test('broken quest definitions fail with their texts', () => {
  const good = encodeQst({ uid: 5, tasks: [{ uid: 1, objectives: [{ uid: 2, actions: [act(4)] }] }], tables: [{ locale: 'enUS', strings: ['a'] }] });
  const at = (u8, off, v) => {
    const out = u8.slice();
    new DataView(out.buffer).setInt32(off, v, true);
    return out;
  };
  const withAction = (type) => encodeQst({ uid: 5, tasks: [{ uid: 1, accept: [{ actions: [{ type }] }] }] });
  const withCondition = (type) => encodeQst({ uid: 5, tasks: [{ uid: 1, accept: [{ conditions: [{ type }] }] }] });
  const tablesAt = good.length - 21; // the table count, "enUS", the string count, "a"
  const cases = [
    ['wrong magic', at(good, 0, 0x32545352), 'not a QST2 file'],
    ['action type 0', withAction(0), 'action type 0'],
    ['action type 29', withAction(29), 'action type 29'],
    ['condition type 26', withCondition(26), 'condition type 26'],
    ['condition type -1', withCondition(-1), 'condition type -1'],
    ['a negative string length', at(good, tablesAt + 4, -1), 'bad string'],
    ['a string past the end', at(good, tablesAt + 4, 1000), 'bad string'],
    ['a string above 1 MiB', at(good, tablesAt + 4, 1048577), 'bad string'],
    ['a negative count', at(good, tablesAt, -1), 'bad count'],
    ['a count above 100000', at(good, tablesAt, 100001), 'bad count'],
    ['a task count in the billions', at(good, 20, 2e9), 'bad count'],
    ['cut short', good.subarray(0, 30), /^quest definition ends early at \d+$/],
  ];
  for (const [name, bytes, message] of cases) assert.throws(() => GDQuest.parseQst(bytes), { message }, name);
});

test('quest progress: tokens, task states and counters per block version, other blocks skipped', () => {
  const bytes = encodeProgress({
    blocks: [
      { id: 10, version: 2, tokens: ['GDX1_TOKEN', 'MQ_DONE'] },
      { id: 7, version: 1, raw: [1, 2, 3, 4, 5, 6, 7] },
      { id: 11, version: 4, quests: [{ uid: 0xc0ffee01, tasks: [{ uid: 0x80000002, state: 2, inProgress: 1, objs: [3, 7], tail: [9] }, { uid: 3, state: 3 }] }] },
      { id: 11, version: 3, quests: [{ uid: 9, tasks: [{ uid: 10, state: 1, objs: [5, 6] }] }] },
      { id: 10, version: 2, tokens: ['LATER'] },
    ],
  });
  assert.deepEqual(plain(GDQuest.parseProgress(bytes)), {
    tokens: ['GDX1_TOKEN', 'MQ_DONE', 'LATER'],
    quests: [
      { uid: 0xc0ffee01, tasks: [{ uid: 0x80000002, state: 2, inProgress: 1, objs: [3, 7] }, { uid: 3, state: 3, inProgress: 0, objs: [] }] },
      { uid: 9, tasks: [{ uid: 10, state: 1, inProgress: 0, objs: [5, 6] }] },
    ],
  });
});

test('quest progress: a task longer than its counters keeps the rest unread', () => {
  // Version 4, length 14: two counters and one skipped byte; version 3 reads (L - 5) / 4 rounded down.
  const v4 = encodeProgress({ blocks: [{ id: 11, version: 4, quests: [{ uid: 1, tasks: [{ uid: 2, state: 2, objs: [8, 9], tail: [0xaa] }] }] }] });
  assert.deepEqual(plain(GDQuest.parseProgress(v4).quests[0].tasks[0].objs), [8, 9]);
  const v3 = encodeProgress({ blocks: [{ id: 11, version: 3, quests: [{ uid: 1, tasks: [{ uid: 2, state: 2, objs: [8, 9], tail: [1, 2, 3] }] }] }] });
  assert.deepEqual(plain(GDQuest.parseProgress(v3).quests[0].tasks[0].objs), [8, 9]);
});

test('broken quest progress files fail with their texts', () => {
  const good = encodeProgress({ blocks: [{ id: 10, version: 2, tokens: ['A'] }] });
  const longToken = encodeProgress({ blocks: [{ id: 10, version: 2, tokens: ['x'.repeat(4097)] }] });
  const overrun = encodeProgress({ blocks: [{ id: 11, version: 4, quests: [{ uid: 1, tasks: [{ uid: 2, state: 2, tail: [], len: 4 }] }] }] });
  const cases = [
    ['a character save', Uint8Array.from([0x55, 0x55, 0x55, 0x55, 0x47, 0x44, 0x43, 0x58]), 'not a quest progress file'],
    ['a token above 4096 bytes', longToken, 'bad token'],
    ['cut inside a block', good.subarray(0, good.length - 3), 'unexpected end of quest file'],
    ['cut inside the header', good.subarray(0, 10), 'unexpected end of quest file'],
    ['empty', new Uint8Array(0), 'unexpected end of quest file'],
    ['a task shorter than its fixed fields', overrun, 'unexpected end of quest file'],
  ];
  for (const [name, bytes, message] of cases) assert.throws(() => GDQuest.parseProgress(bytes), { message }, name);
});
