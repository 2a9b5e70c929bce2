// Finding the character files under a picked folder: which folders are
// entered, how each file's folder is named, and folders that go away.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playedDiffsIn, scanFolder } from '../../site/src/sync/folder.js';


const notFound = () => Object.assign(new Error('gone'), { name: 'NotFoundError' });

// A directory handle over a tree of records (folders) and strings (files);
// a folder given as null is listed by its parent but gone when entered.
function dir(name, tree) {
  return {
    kind: 'directory',
    name,
    async *entries() {
      if (tree === null) throw notFound();
      for (const [n, v] of Object.entries(tree)) yield [n, typeof v === 'string' ? { kind: 'file', name: n } : dir(n, v)];
    },
  };
}
const paths = async (root) => [...(await scanFolder(root))].map((f) => `${f.folder} | ${f.path}`);

test('every .gdc file is found with its folder, skipping the game\'s map, formula and settings folders', async () => {
  const root = dir('Grim Dawn', {
    'notes.txt': '',
    save: {
      main: { _Ann: { 'player.gdc': '', 'quests.gdd': '' }, _Bob: { 'PLAYER.GDC': '' } },
      'levels_world001.map': { 'player.gdc': '' },
      'world.map': { 'player.gdc': '' },
      formulas: { 'player.gdc': '' },
      Settings: { 'player.gdc': '' },
    },
  });
  assert.deepEqual(await paths(root), [
    'save/main/_Ann | save/main/_Ann/player.gdc',
    'save/main/_Bob | save/main/_Bob/PLAYER.GDC',
  ]);
  assert.deepEqual(await paths(dir('_Ann', { 'player.gdc': '' })), ['_Ann | _Ann/player.gdc'], 'a character folder picked directly');
});

test('the shared stashes and material storages beside the character folders are found with their mode', async () => {
  const root = dir('save', { 'transfer.gst': '', 'Transfer.GSH': '', 'transfer.gsm': '', 'reagents.gsh': '', 'Reagents.gst': '',
    'transmutes.gst': '', constructor: '', main: { _Ann: { 'player.gdc': '' } } });
  const found = (await scanFolder(root)).map((f) => [f.path, f.stash, f.storage]);
  assert.deepEqual(found, [['save/transfer.gst', 'sc', undefined], ['save/Transfer.GSH', 'hc', undefined],
    ['save/reagents.gsh', undefined, 'hc'], ['save/Reagents.gst', undefined, 'sc'], ['main/_Ann/player.gdc', undefined, undefined]]);
});

test('folders are entered five levels deep and no deeper', async () => {
  const nest = (depth) => (depth ? { [`d${depth}`]: nest(depth - 1) } : { 'player.gdc': '' });
  assert.equal((await paths(dir('top', nest(5)))).length, 1);
  assert.equal((await paths(dir('top', nest(6)))).length, 0);
});

test('a walk looks at 20,000 entries at most, however wide the tree', async () => {
  let listed = 0;
  // 40 folders of 1,000 folders each, none holding a character: a whole disk, say.
  const wide = (n, inner) => ({
    kind: 'directory',
    name: 'd',
    async *entries() {
      for (let i = 0; i < n; i++) {
        listed++;
        yield [`e${i}`, inner ? inner() : { kind: 'file', name: `e${i}.txt` }];
      }
    },
  });
  assert.deepEqual(await scanFolder(wide(40, () => wide(1000))), []);
  // Each folder still open hands out one entry more before its walk sees the bound.
  assert.ok(listed <= 20002, `${listed} entries looked at`);
});

test('a folder that goes while it is listed is passed over; the picked one gone fails', async () => {
  const root = dir('save', { main: { _Gone: null, _Ann: { 'player.gdc': '' } } });
  assert.deepEqual(await paths(root), ['main/_Ann | main/_Ann/player.gdc']);
  await assert.rejects(scanFolder(dir('save', null)), { name: 'NotFoundError' });
});

test('a save carries the difficulties its folder holds map or quest files of, from a scan and from an upload', async () => {
  const root = dir('save', {
    main: {
      _Ann: { 'player.gdc': '', 'levels_world001.map': { Normal: { 'map.fow': '' }, elite: { 'quests.gdd': '' }, Ultimate: { 'notes.txt': '' }, Other: { 'map.fow': '' } } },
      _Bob: { 'player.gdc': '' },
      _Cid: { 'player.gdc': '', 'levels_world001.map': null },
    },
  });
  assert.deepEqual((await scanFolder(root)).map((f) => [f.folder, f.played]), [['main/_Ann', [0, 1]], ['main/_Bob', []], ['main/_Cid', []]]);
  const upload = ['save/main/_Ann/player.gdc', 'save/main/_Ann/levels_world001.map/Ultimate/map.fow', 'save/main/_Ann/levels_world001.map/Elite/x.txt',
    'save/main/_Bob/levels_world001.map/Elite/map.fow'];
  assert.deepEqual(playedDiffsIn(upload), new Map([['save/main/_Ann', [2]], ['save/main/_Bob', [1]]]));
});
