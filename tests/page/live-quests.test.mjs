// Live Play's quest definitions read out of the game's Quests.arc through
// ranged reads: a read that fails is no entry that fails to parse.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { encodeArc } from '../encoders/arc.mjs';
import { encodeQst } from '../encoders/quest.mjs';

const quest = (uid, name, desc = '') => encodeQst({ uid, tasks: [{ uid: 1, objectives: [] }],
  tables: [{ locale: 'enUS', strings: ['Foggy Bank', name, 'Step', desc] }] });
// The long journal makes its entry bigger than the reader's cached blocks: it is read on its own.
const ARC = encodeArc({ entries: [
  { name: 'quests/mq_a/cure.qst', data: quest(0x11, 'A Cure') },
  { name: 'quests/side/long.qst', data: quest(0x12, 'The Long Road', 'x'.repeat(70000)), store: 'whole' },
  { name: 'quests/readme.txt', data: 'not a quest' },
] });

test('a failed read of a quest entry fails the load and caches nothing; an entry that does not parse is skipped', async () => {
  const store = new Map();
  let failBig = true;
  const m = await loadModules(['live/quests.js', 'live/files.js', 'live/live-state.js'], {
    localStorage: { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, String(v)) },
    appQuery: (root, p) => `root=${root}&p=${p}`,
    appFetch: async (url) => ({ ok: true, json: async () => (url.endsWith('p=resources') ? [{ name: 'Quests.arc', dir: false, size: ARC.length }] : []) }),
    // A network error or a busy companion on one range.
    appRange: async (root, path, off, len) => {
      if (failBig && len > 65536) throw new Error('Failed to fetch');
      return ARC.subarray(off, off + len);
    },
  });
  await assert.rejects(m.loadQuestDefs(), { message: "couldn't read resources/Quests.arc" });
  assert.equal(m.LP.quests, null);
  assert.equal(store.get('ck-quests-v2'), undefined);

  failBig = false;
  await m.loadQuestDefs();
  assert.deepEqual(Object.values(m.LP.quests).map((q) => q.n), ['A Cure', 'The Long Road']);
  assert.equal(JSON.parse(store.get('ck-quests-v2')).q.length, 2);
});
