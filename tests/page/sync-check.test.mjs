// What a check moves: through a handle that tells every file's time at once
// (the companion's) only the saves whose time moved are fetched; without that
// call (the browser's handles, or a companion older than it) every file is
// opened and only the changed ones are ingested.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

// `kept`: the reads kept from an earlier visit (folder key → time), all of
// them still held by the stored state.
async function page(kept = {}) {
  const ingested = [];
  const stashes = [];
  const taken = [];
  const app = await loadModules(['sync/folder.js', 'sync/sync.js'], {
    keepSoftcore() {},
    esc: String,
    setSync() {},
    set() {},
    now: () => ({ reports: new Map() }),
    clearReports() {},
    setInterval: () => 0,
    clearInterval() {},
    kv: { del: async () => {} },
    ingestAll: (reads) => reads.map((r) => ingested.push(r.folder) && true),
    keptReads: async () => new Map(Object.entries(kept).map(([key, mod]) => [key, { mod }])),
    keptStamps: (s, reads) => new Map([...reads].map(([key, r]) => [key, r.mod])),
    takeKeptReads: (reads) => taken.push(...reads.keys()),
    get: () => ({ chars: [] }),
    isShared: (f) => !!(f.stash || f.storage),
    readSharedFile: (f) => { stashes.push(f.stash || f.storage); return true; },
    keepSharedFiles() {},
  });
  return { Sync: app.Sync, ingested, stashes, taken };
}

// A save folder main/<name>/player.gdc per entry of `times` (name → mtime);
// `stamps` is the companion's call, or 'none' for a handle without it, or
// 'old' for a companion that doesn't know it; 'survey' adds the companion's
// survey of the tree beside it, 'survey-old' one that answers the times alone.
function folder(times, stamps) {
  const fetched = [];
  let asked = 0;
  let walks = 0;
  const file = (name) => {
    const path = `main/${name}/player.gdc`;
    return {
      kind: 'file',
      name: 'player.gdc',
      path,
      async getFile() {
        fetched.push(name);
        return { lastModified: times[name], arrayBuffer: async () => new ArrayBuffer(8) };
      },
    };
  };
  const dir = (name, children) => ({
    kind: 'directory',
    name,
    async *entries() {
      walks++;
      yield* children();
    },
  });
  // The shared stash, when `times` has one, beside the character folders.
  const stash = {
    kind: 'file',
    name: 'transfer.gsh',
    path: 'transfer.gsh',
    async getFile() {
      fetched.push('stash');
      return { lastModified: times.stash, arrayBuffer: async () => new ArrayBuffer(8) };
    },
  };
  const root = dir('save', function* () {
    if ('stash' in times) yield ['transfer.gsh', stash];
    yield ['main', dir('main', function* () {
      for (const name of Object.keys(times)) if (name !== 'stash') yield [name, dir(name, function* () { yield ['player.gdc', file(name)]; })];
    })];
  });
  const timeOf = (p) => (p === 'transfer.gsh' ? times.stash : times[p.split('/')[1]]) ?? null;
  if (stamps !== 'none') {
    root.stamps = async (files) => {
      asked++;
      return stamps === 'old' ? null : files.map((f) => timeOf(f.path));
    };
  }
  if (stamps.startsWith('survey')) {
    root.survey = async (files, tree) => {
      asked++;
      if (stamps === 'survey-old') return null;
      const names = Object.keys(times).filter((n) => n !== 'stash');
      const stamp = names.join();
      const all = names.map((n) => [`main/${n}/player.gdc`, file(n)]);
      return {
        times: new Map([...files.map((f) => f.path), ...all.map(([p]) => p)].map((p) => [p, timeOf(p)])),
        tree: stamp,
        listing: tree === stamp ? null : { files: all, played: {} },
      };
    };
  }
  return { root, fetched, asked: () => asked, walks: () => walks };
}

test('through the companion, an unchanged save is not fetched and a changed one is fetched once', async () => {
  const { Sync, ingested } = await page();
  const times = { _Ann: 1000, _Bob: 2000 };
  const f = folder(times, 'stamps');
  await Sync.startWith(f.root);
  assert.deepEqual([f.fetched.sort(), ingested.length], [['_Ann', '_Bob'], 2], 'the first check reads everything');

  f.fetched.length = 0;
  await Sync.tick(false);
  await Sync.tick(false);
  assert.deepEqual([f.asked(), f.fetched, ingested.length], [3, [], 2]);

  times._Bob = 3000;
  await Sync.tick(false);
  await Sync.tick(false);
  assert.deepEqual([f.asked(), f.fetched, ingested.length], [5, ['_Bob'], 3]);

  // A save that can't be read just now is not fetched; a forced check reads all.
  delete times._Ann;
  await Sync.tick(false);
  assert.deepEqual(f.fetched, ['_Bob']);
  times._Ann = 1000;
  await Sync.refresh();
  assert.deepEqual([f.asked(), f.fetched.sort()], [6, ['_Ann', '_Bob', '_Bob']]);
});

test('without the call, every file is opened and only the changed ones are read', async () => {
  for (const kind of ['none', 'old']) {
    const { Sync, ingested } = await page();
    const times = { _Ann: 1000, _Bob: 2000 };
    const f = folder(times, kind);
    await Sync.startWith(f.root);
    times._Ann = 1500;
    await Sync.tick(false);
    // The save written last is read first, so its character shows from the first read on.
    assert.deepEqual([f.fetched.length, ingested], [4, ['main/_Bob', 'main/_Ann', 'main/_Ann']], kind);
  }
});

test('the shared stash is checked with the saves and read when its time moves', async () => {
  const { Sync, ingested, stashes } = await page();
  const times = { _Ann: 1000, stash: 5000 };
  const f = folder(times, 'stamps');
  await Sync.startWith(f.root);
  assert.deepEqual([f.fetched.sort(), ingested, stashes], [['_Ann', 'stash'], ['main/_Ann'], ['hc']]);
  f.fetched.length = 0;
  await Sync.tick(false);
  assert.deepEqual(f.fetched, []);
  times.stash = 6000;
  await Sync.tick(false);
  assert.deepEqual([f.asked(), f.fetched, ingested.length, stashes], [3, ['stash'], 1, ['hc', 'hc']]);
});

test('a page open reads only the saves changed since their kept reads; a folder just chosen reads all', async () => {
  // Through the browser's handles every file is opened (its time is on the
  // file), and only the changed ones are read.
  for (const [what, stamps, fresh, fetched, read, taken] of [
    ['companion', 'stamps', false, ['_Bob', '_Cid', 'stash'], ['main/_Cid', 'main/_Bob'], ['main/_Ann', 'main/_Bob']],
    ['browser', 'none', false, ['_Ann', '_Bob', '_Cid', 'stash'], ['main/_Cid', 'main/_Bob'], ['main/_Ann', 'main/_Bob']],
    ['folder just chosen', 'stamps', true, ['_Ann', '_Bob', '_Cid', 'stash'], ['main/_Cid', 'main/_Bob', 'main/_Ann'], []],
  ]) {
    // Ann unchanged, Bob written since his kept read, Cid never read here;
    // the shared stash, a few files at most, is read again at every open.
    const { Sync, ingested, stashes, taken: took } = await page({ 'main/_Ann': 1000, 'main/_Bob': 1500 });
    const times = { _Ann: 1000, _Bob: 2000, _Cid: 3000, stash: 500 };
    const f = folder(times, stamps);
    await Sync.startWith(f.root, fresh);
    assert.deepEqual([f.fetched.sort(), ingested, stashes, took], [fetched, read, ['hc'], taken], what);
  }
});

test("through the companion's survey, a check at rest is its one request and a new save comes with the tree", async () => {
  const { Sync, ingested } = await page();
  const times = { _Ann: 1000, _Bob: 2000 };
  const f = folder(times, 'survey');
  await Sync.startWith(f.root);
  assert.deepEqual([f.asked(), f.fetched.sort(), ingested.length], [1, ['_Ann', '_Bob'], 2]);
  f.fetched.length = 0;
  await Sync.tick(false);
  await Sync.tick(false);
  assert.deepEqual([f.asked(), f.walks(), f.fetched], [3, 0, []], 'no listing, no read');

  times._Cid = 500;
  times._Ann = 1500;
  await Sync.tick(false);
  assert.deepEqual([f.asked(), f.walks(), f.fetched, ingested.slice(2)], [4, 0, ['_Ann', '_Cid'], ['main/_Ann', 'main/_Cid']]);
  delete times._Bob;
  await Sync.tick(false);
  assert.deepEqual([...Sync.files.keys()], ['main/_Ann/player.gdc', 'main/_Cid/player.gdc']);

  // A companion older than the survey: the folder is walked and the times asked as before.
  const old = await page();
  const g = folder({ _Ann: 1000 }, 'survey-old');
  await old.Sync.startWith(g.root);
  await old.Sync.tick(false);
  assert.deepEqual([g.walks() > 0, old.ingested], [true, ['main/_Ann']]);
});
