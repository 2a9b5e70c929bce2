// Twins stored before a save had one key however its folder was reached:
// living twins become one character, grave twins one grave per death, the
// richer record stays, and the player is told once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

async function page(state) {
  const calls = { toasts: [], dropped: [], saves: 0 };
  const app = await loadModules(['state/store.js', 'state/outbox.js', 'state/copy-layout.js', 'state/change.js', 'sync/folder.js', 'sync/duplicates.js'], {
    APP: null,
    addEventListener() {},
    localStorage: { getItem: () => JSON.stringify(state), removeItem() {} },
    readCopy: async () => ({ records: new Map() }),
    writeCopy: async () => { calls.saves++; },
    toast: (m) => calls.toasts.push(m),
    dropLastSave: (c) => calls.dropped.push(c.id),
  });
  await app.load();
  return { app, calls };
}

const done = { normal: {}, elite: {}, ultimate: {} };
const char = (id, link, more = {}) => ({ id, name: id.replace(/\d/g, ''), link, status: 'alive', level: 10, done, ...more });
const grave = (id, link, playTime, more = {}) => char(id, link, { status: 'fallen', diedAt: 1000, deathLevel: 20, snap: { stats: { playTime } }, ...more });
const rows = (chars) => chars.map((c) => [c.id, c.link]);

test('stored twins are merged: the richer record, one grave per death, each folder held once', async () => {
  const { app, calls } = await page({
    active: 'Ann2',
    removedGraves: ['_Dee', 'main/_Dee', 'main/_Eve'],
    chars: [
      char('Ann1', 'main/_Ann', { gearNames: { v: 3, equipment: [] }, level: 30 }),
      char('Ann2', '_Ann', { level: 30 }),
      grave('Bo1', '_Bo', 500, { cause: 'Slain at the gate' }),
      grave('Bo2', 'main/_Bo', 500, { keptSave: { size: 10 } }),
      grave('Bo3', '_Bo', 500),
      // Cy died twice in one folder and now lives a third time there.
      grave('Cy1', 'main/_Cy#fallen-5', 50),
      grave('Cy2', '_Cy', 90, { diedAt: 7 }),
      char('Cy3', 'main/_Cy', { lastSync: 9 }),
      char('Hand', undefined),
    ],
  });
  app.mergeDuplicates();
  assert.deepEqual(rows(app.get().chars), [
    ['Ann1', 'main/_Ann'],
    ['Bo2', 'main/_Bo'],
    ['Cy1', 'main/_Cy#fallen-5'],
    ['Cy2', 'main/_Cy#fallen-7'],
    ['Cy3', 'main/_Cy'],
    ['Hand', undefined],
  ]);
  assert.equal(app.get().active, 'Ann1', 'the selection follows the record kept');
  assert.equal(app.get().chars[1].cause, 'Slain at the gate', "the epitaph written on a twin isn't lost");
  assert.deepEqual(app.get().removedGraves, ['main/_Dee', 'main/_Eve']);
  assert.deepEqual(calls.dropped, []);
  assert.deepEqual(calls.toasts, ['Listed once now: Ann, Bo (read twice, through two save folders)']);

  const written = () => new Promise(setImmediate).then(() => calls.saves);
  const saves = await written();
  app.mergeDuplicates();
  assert.equal(calls.toasts.length, 1, 'told once');
  assert.equal(await written(), saves, 'nothing left to change');
});

test('of two twins that kept a last save, the other copy goes', async () => {
  const { app, calls } = await page({
    chars: [grave('Bo1', 'main/_Bo', 500, { keptSave: { size: 1 } }), grave('Bo2', '_Bo', 500, { keptSave: { size: 1 }, buildUrl: 'https://www.grimtools.com/calc/x' })],
  });
  app.mergeDuplicates();
  assert.deepEqual(rows(app.get().chars), [['Bo2', 'main/_Bo']]);
  assert.deepEqual(calls.dropped, ['Bo1']);
});
