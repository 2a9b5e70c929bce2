// The rules by which a save becomes, updates or leaves alone a character:
// softcore ignored, deaths, frozen graves and their one-time refresh, grave
// links, laid-to-rest folders, the selection, and unreadable files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { encodeSave } from '../encoders/save-encoder.mjs';
import { decode } from '../../site/src/journey/journal.js';

const MOD = 1767225600000;

// With `counted`, the store is a stand-in that counts the changes made
// through it (`calls.updates`; one that found nothing to change is none).
async function page({ counted = false } = {}) {
  const calls = { toasts: [], copies: [], errors: [], gear: [], kept: [], named: [], updates: 0 };
  const store = { chars: [], active: null };
  const stand = counted ? { get: () => store, update: (fn) => { if (fn(store) !== false) calls.updates++; } } : {};
  const files = ['tracker/catalogue.js', 'state/store.js', 'state/outbox.js', 'state/copy-layout.js', 'state/change.js', 'state/characters.js', 'state/selection.js', 'state/session.js', 'sync/folder.js', 'journey/journal.js', 'sync/softcore.js', 'tracker/held.js', 'sync/ingest.js'];
  const app = await loadModules(files.filter((f) => !counted || f !== 'state/store.js'), {
    ...stand,
    APP: null,
    addEventListener() {},
    readCopy: async () => ({ records: new Map() }),
    writeCopy: async () => {},
    toast: (m) => calls.toasts.push(m),
    keepCopies: (list) => calls.copies.push(...list.filter((c) => c.buf).map((c) => c.key)),
    reportRead() {},
    keptReport() {},
    reportReadError: (key, err) => calls.errors.push([key, err]),
    Game: { resolveChars: (cs) => calls.gear.push(...cs.map((c) => c.name)), nameHeld: (bases) => calls.named.push(...bases) },
    keepLastSaves: (graves) => calls.kept.push(...graves.map(([c, buf, mod]) => [c.name, buf, mod])),
  });
  return { app, calls, S: counted ? store : app.get(), ingest: (folder, save, mod = MOD, played) => app.ingestAll([{ folder, buf: encodeSave(save), mod, played }])[0] };
}

const ann = { name: 'Ann', level: 12, masteries: ['01', '03'], shrines: { normal: [1515, 7546], elite: [673] }, found: { normal: [1517] } };
const dead = { ...ann, deaths: 1, killedBy: 'tagEnemyZombieA01' };
const snapshotOf = (c) => JSON.stringify(c);
// Records made inside the page's realm, as plain records of this one.
const plain = (v) => JSON.parse(JSON.stringify(v));

test('folder keys are the last two parts of the folder path, the same from "save" and from "main"', async () => {
  const { app } = await page();
  for (const [folder, key] of [
    ['Documents/My Games/Grim Dawn/save/main/_Hero', 'main/_Hero'],
    ['Grim Dawn\\save\\main\\_Hero', 'main/_Hero'],
    ['save/main/_Hero/', 'main/_Hero'],
    ['_Hero', 'main/_Hero'],
    ['/_Hero/', 'main/_Hero'],
    ['user/_Hero', 'user/_Hero'],
  ]) assert.equal(app.folderKey(folder), key, folder);
});

test('a save reached through "main" and through "save" is one character', async () => {
  const { S, ingest } = await page();
  ingest('main/_Ann', ann);
  ingest('_Ann', { ...ann, level: 13 }, MOD + 1);
  assert.deepEqual(S.chars.map((c) => [c.link, c.level]), [['main/_Ann', 13]]);
});

test('a softcore save is read and kept but makes no character: it is kept in memory, the same record at every read', async () => {
  const { S, app, calls, ingest } = await page();
  const soft = { name: 'Soft', hardcore: false, level: 9, shrines: { normal: [1515] }, patch: { 3: { sacks: [{ items: [{ base: 'records/items/a.dbr', stack: 3, x: 0 }] }] } } };
  assert.equal(ingest('main/_Soft', soft), true);
  assert.equal(S.chars.length, 0);
  assert.deepEqual(calls.copies, ['main/_Soft']);
  const [c] = app.now().softcore;
  assert.deepEqual({ name: c.name, level: c.level, hc: c.hc, link: c.link, status: c.status, lastSync: c.lastSync, done: plain(c.done.normal) },
    { name: 'Soft', level: 9, hc: false, link: 'main/_Soft', status: 'alive', lastSync: MOD, done: { 1515: MOD } });
  assert.match(c.id, /^sc[0-9a-z]+$/, 'an id the routes take');
  assert.deepEqual(calls.named, ['records/items/a.dbr'], 'its items are named for the held counts');
  ingest('main/_Soft', { ...soft, level: 10 }, MOD + 1);
  assert.deepEqual(app.now().softcore.map((x) => [x.id, x.level]), [[c.id, 10]]);
  app.keepSoftcore((key) => key !== 'main/_Soft');
  assert.deepEqual(app.now().softcore, [], 'gone with its save');
});

test('a living hardcore save fills its character from the save', async () => {
  const { S, calls, ingest } = await page();
  assert.equal(ingest('save/main/_Ann', ann), true);
  const [c] = S.chars;
  assert.equal(S.active, c.id);
  assert.deepEqual(
    { name: c.name, level: c.level, cls: c.cls, link: c.link, hc: c.hc, status: c.status, lastSync: c.lastSync, snapVer: c.snapVer, killedBy: c.killedBy },
    { name: 'Ann', level: 12, cls: 'Witchblade', link: 'main/_Ann', hc: true, status: 'alive', lastSync: MOD, snapVer: 3, killedBy: '' });
  assert.deepEqual(plain(c.done), { normal: { 1515: MOD, 7546: MOD }, elite: { 673: MOD }, ultimate: {} });
  assert.deepEqual(plain(c.found), { normal: { 1515: 1, 7546: 1, 1517: 1 }, elite: { 673: 1 }, ultimate: {} });
  assert.deepEqual(calls.gear, ['Ann'], 'the gear lookup starts for a snapshot with gear');

  // A shrine ticked by hand is rebuilt away; a new level and shrine come in.
  c.done.ultimate[1891] = 1;
  ingest('save/main/_Ann', { ...ann, level: 13, shrines: { normal: [1515, 7546, 1891] } }, MOD + 1);
  assert.equal(S.chars.length, 1);
  assert.equal(c.level, 13);
  assert.deepEqual(plain(c.done), { normal: { 1515: MOD + 1, 7546: MOD + 1, 1891: MOD + 1 }, elite: {}, ultimate: {} });
});

test('a death lays the character into the Hall once; later reads change nothing', async () => {
  const { S, calls, ingest } = await page();
  ingest('main/_Ann', ann);
  const [c] = S.chars;
  ingest('main/_Ann', dead, MOD + 5);
  assert.equal(c.status, 'fallen');
  assert.equal(c.deathLevel, 12);
  assert.equal(c.cause, '');
  assert.equal(c.killedBy, 'tagEnemyZombieA01');
  assert.ok(c.diedAt > 0);
  assert.deepEqual(calls.toasts, ['† Ann has fallen']);

  const frozen = snapshotOf(c);
  assert.equal(ingest('main/_Ann', { ...dead, level: 14, shrines: {} }, MOD + 9), true);
  assert.equal(snapshotOf(c), frozen);
  assert.equal(calls.toasts.length, 1);
});

test('the save read at a fall goes to the Hall to keep, and again to a grave on every read of its dead save', async () => {
  const { calls, ingest } = await page();
  ingest('main/_Ann', ann);
  assert.deepEqual(calls.kept, [], 'a living save is never kept');
  ingest('main/_Ann', dead, MOD + 5);
  ingest('main/_Ann', dead, MOD + 6);  // the Hall keeps one only for a grave that holds none
  assert.deepEqual(calls.kept.map(([name, buf, mod]) => [name, Buffer.from(buf).equals(encodeSave(dead)), mod]),
    [['Ann', true, MOD + 5], ['Ann', true, MOD + 6]]);
  ingest('main/_Ann', ann, MOD + 7);  // a new character in the grave's folder
  assert.equal(calls.kept.length, 2);
});

test('a character that died before its first sync is created fallen, dated by its save and found, not seen', async () => {
  const { S, calls, ingest } = await page();
  ingest('main/_Ann', dead);
  assert.equal(S.chars.length, 1);
  assert.equal(S.chars[0].status, 'fallen');
  assert.equal(S.chars[0].diedAt, MOD, 'the save\'s time, not the first sync\'s');
  assert.deepEqual(calls.toasts, ['Found fallen: Ann']);
});

test('the killer is read on the difficulty last played, whatever flag bits share its byte', async () => {
  const { S, ingest } = await page();
  ingest('main/_Ann', { ...dead, lastDifficulty: 66 });
  assert.equal(S.chars[0].killedBy, 'tagEnemyZombieA01');
});

test('a grave from an older snapshot version is refreshed once from a dead save', async () => {
  const { S, calls, ingest } = await page();
  ingest('main/_Ann', dead);
  const [c] = S.chars;
  Object.assign(c, { snapVer: 2, snap: { className: '' }, cls: 'old', gearNames: { v: 3 }, killedBy: 'tagOld', level: 12 });
  calls.gear.length = 0;
  ingest('main/_Ann', { ...dead, killedBy: undefined, level: 30 }, MOD + 1);
  assert.equal(c.snapVer, 3);
  assert.equal(c.snap.className, 'Witchblade');
  assert.equal(c.cls, 'Witchblade');
  assert.equal(c.gearNames, undefined);
  assert.equal(c.killedBy, 'tagOld', 'kept when the save names no killer');
  assert.equal(c.level, 12, 'nothing else changes');
  assert.deepEqual(calls.gear, ['Ann']);

  const once = snapshotOf(c);
  ingest('main/_Ann', { ...dead, killedBy: 'tagNew' }, MOD + 2);
  assert.equal(snapshotOf(c), once);
});

test('a living save in a grave\'s folder gets a new character; the grave keeps a grave link', async () => {
  const { S, ingest } = await page();
  ingest('main/_Ann', dead);
  const grave = S.chars[0];
  ingest('main/_Ann', { ...ann, level: 1 }, MOD + 1);
  assert.equal(grave.link, `main/_Ann#fallen-${grave.diedAt}`);
  assert.equal(grave.status, 'fallen');
  assert.equal(S.chars.length, 2);
  assert.deepEqual([S.chars[1].link, S.chars[1].status, S.chars[1].level], ['main/_Ann', 'alive', 1]);
});

test('a folder laid to rest stays away while its save is dead and returns when it lives', async () => {
  const { S, ingest } = await page();
  S.removedGraves = ['main/_Ann', 'main/_Other'];
  assert.equal(ingest('main/_Ann', dead), true);
  assert.equal(S.chars.length, 0);
  ingest('main/_Ann', ann, MOD + 1);
  assert.equal(S.chars.length, 1);
  assert.deepEqual(plain(S.removedGraves), ['main/_Other']);
});

test('a new save takes the selection unless a living synced character holds it', async () => {
  for (const [what, setup, keeps] of [
    ['living synced', (S, ingest) => ingest('main/_Ann', ann), true],
    ['fallen synced', (S, ingest) => ingest('main/_Ann', dead), false],
    ['tracked by hand', (S, ingest, app) => app.newChar(S, 'Hand', '', 3), false],
  ]) {
    const { S, ingest, app } = await page();
    setup(S, ingest, app);
    const was = S.active;
    ingest('main/_Bob', { ...ann, name: 'Bob' });
    assert.equal(S.active === was, keeps, what);
  }
});

test('until the player picks, the character whose save was written last shows, on the difficulty it was last played', async () => {
  const older = { ...ann, name: 'Old', lastDifficulty: 0 };
  const newer = { ...ann, name: 'New', lastDifficulty: 66 };  // flag bits above the difficulty: Ultimate
  for (const [what, run, active, diff] of [
    ['newest read last', (ingest) => { ingest('main/_Old', older, MOD); ingest('main/_New', newer, MOD + 1); }, 'New', 'ultimate'],
    ['newest read first', (ingest) => { ingest('main/_New', newer, MOD + 1); ingest('main/_Old', older, MOD); }, 'New', 'ultimate'],
    ['a living one before a newer grave', (ingest) => { ingest('main/_Old', older, MOD); ingest('main/_New', { ...newer, deaths: 1 }, MOD + 1); }, 'Old', 'normal'],
    ['the older one played again', (ingest) => { ingest('main/_Old', older, MOD); ingest('main/_New', newer, MOD + 1); ingest('main/_Old', { ...older, lastDifficulty: 1 }, MOD + 2); }, 'Old', 'elite'],
    ['a tab the player chose stays', (ingest, S) => { ingest('main/_New', newer, MOD + 1); S.chars[0].diff = 'normal'; ingest('main/_New', newer, MOD + 2); }, 'New', 'normal'],
    ['the player\'s pick stays', (ingest, S, app) => { ingest('main/_Old', older, MOD); app.chooseChar(S, S.chars[0]); ingest('main/_New', newer, MOD + 1); }, 'Old', 'normal'],
  ]) {
    const { S, ingest, app } = await page();
    run(ingest, S, app);
    assert.deepEqual([S.chars.find((c) => c.id === S.active).name, S.diff], [active, diff], what);
  }
});

test('an unreadable file leaves its character as it was and reports why', async () => {
  const { S, calls, ingest, app } = await page();
  ingest('main/_Ann', ann);
  const before = snapshotOf(S.chars[0]);
  const whole = encodeSave({ ...ann, level: 40 });
  const damaged17 = encodeSave({ ...ann, patch: { 17: { body: [['int', 2], ['int', 0], ['int', 5001]] } } });
  for (const [what, bytes] of [['torn', whole.subarray(0, whole.length - 100)], ['damaged shrine block', damaged17]]) {
    assert.equal(app.ingestAll([{ folder: 'main/_Ann', buf: bytes, mod: MOD + 1 }])[0], false, what);
  }
  assert.equal(snapshotOf(S.chars[0]), before);
  assert.deepEqual(calls.errors.map(([key]) => key), ['main/_Ann', 'main/_Ann']);
  assert.match(calls.errors[0][1], /past end of file|unexpected end of file/);
  assert.equal(calls.errors[1][1], 'shrine lists incomplete');
  assert.deepEqual(calls.copies, ['main/_Ann'], 'no copy of a file that was not read');
});

test('replayed copies are not copied again', async () => {
  const { calls, app } = await page();
  app.ingestAll([{ folder: 'main/_Ann', buf: encodeSave(ann), mod: MOD }], { replay: true });
  assert.deepEqual(calls.copies, []);
});

test('each read notes what changed in the character\'s journal, until a death closes it', async () => {
  const { S, ingest } = await page();
  ingest('main/_Ann', { ...ann, playTime: 600 });
  ingest('main/_Ann', { ...ann, playTime: 600 }, MOD + 4000);
  ingest('main/_Ann', { ...ann, level: 13, playTime: 900, shrines: { ...ann.shrines, normal: [1515, 7546, 1891] } }, MOD + 8000);
  ingest('main/_Ann', { ...dead, level: 13, playTime: 960, shrines: { ...ann.shrines, normal: [1515, 7546, 1891] } }, MOD + 12000);
  ingest('main/_Ann', { ...dead, level: 14, playTime: 999 }, MOD + 16000);
  const t = MOD / 1000;
  assert.deepEqual(decode(S.chars[0].journal), [
    ['f', t, 600, 12, 1, 3, 3, 0, 0],  // a shrine restored on Elite: Elite was entered
    ['l', t + 8, 900, 13], ['s', t + 8, 900, 1891, 0], ['p', t + 8, 900, 4],
    ['h', t + 12, 960, 13],
  ], 'an unchanged read adds nothing; the read after the death adds nothing either');
});

test('a difficulty counts as entered only from what shows it, never from the greatest-difficulty byte alone', async () => {
  const may = (g) => ({ patch: { 1: { greatestDifficulty: g } } });
  for (const [what, save, played, entered] of [
    ['the byte alone', { ...may(2), lastDifficulty: 0 }, [], 0],
    ['the last-played difficulty (flag bits above it)', { ...may(2), lastDifficulty: 66 }, [], 2],
    ['a shrine restored there', { ...may(2), shrines: { normal: [1515], elite: [673] } }, [], 1],
    ['the folder\'s map or quest files', { ...may(2) }, [0, 1], 1],
  ]) {
    const { S, ingest } = await page();
    ingest('main/_Tess', { name: 'Tess', level: 28, ...save }, MOD, played);
    assert.equal(S.chars[0].entered, entered, what);
    assert.equal(decode(S.chars[0].journal)[0][4], entered, `${what}: the first reading says so`);
  }
  // The journal's difficulty events follow the same rule, and an entered difficulty stays entered.
  const { S, ingest } = await page();
  const tess = { name: 'Tess', level: 28, ...may(2) };
  ingest('main/_Tess', { ...tess, playTime: 100 });
  ingest('main/_Tess', { ...tess, level: 40, playTime: 200, ...may(2) }, MOD + 4000);
  ingest('main/_Tess', { ...tess, level: 41, playTime: 300, lastDifficulty: 1 }, MOD + 8000);
  ingest('main/_Tess', { ...tess, level: 42, playTime: 400, lastDifficulty: 0 }, MOD + 12000);
  const t = MOD / 1000;
  assert.deepEqual(decode(S.chars[0].journal).filter((e) => e[0] === 'd'), [['d', t + 8, 300, 1]]);
  assert.equal(S.chars[0].entered, 1);
});

test('a record from before the entered difficulty was kept gets no made-up difficulty event', async () => {
  const { S, ingest } = await page();
  ingest('main/_Tess', { name: 'Tess', level: 28, playTime: 100 });
  delete S.chars[0].entered;
  ingest('main/_Tess', { name: 'Tess', level: 29, playTime: 200, lastDifficulty: 1 }, MOD + 4000);
  assert.deepEqual(decode(S.chars[0].journal).map((e) => e[0]), ['f', 'l']);
  assert.equal(S.chars[0].entered, 1);
});

// One check's saves, each [folder, save, mod], as `ingestAll` takes them.
const check = (app, saves) => app.ingestAll(saves.map(([folder, save, mod]) => ({ folder, buf: encodeSave(save), mod })));

test('the saves of one check are one change: each read on its own, the save written last shown', async () => {
  const { S, app, calls } = await page({ counted: true });
  const saves = [
    ['main/_Cid', { ...ann, name: 'Cid' }, MOD + 3],
    ['main/_Torn', ann, MOD + 2],
    ['main/_Bob', { ...dead, name: 'Bob' }, MOD + 1],
    ['main/_Ann', ann, MOD],
  ];
  saves[1][1] = encodeSave(ann).subarray(0, 200);
  const reads = saves.map(([folder, save, mod]) => ({ folder, buf: save instanceof Uint8Array ? save : encodeSave(save), mod }));
  assert.deepEqual(app.ingestAll(reads), [true, false, true, true]);
  assert.equal(calls.updates, 1);
  assert.deepEqual(S.chars.map((c) => [c.name, c.status, c.lastSync]), [['Cid', 'alive', MOD + 3], ['Bob', 'fallen', MOD + 1], ['Ann', 'alive', MOD]]);
  assert.equal(S.chars.find((c) => c.id === S.active).name, 'Cid');
  assert.deepEqual([calls.copies, calls.kept.map(([name]) => name), calls.toasts], [['main/_Cid', 'main/_Bob', 'main/_Ann'], ['Bob'], ['Found fallen: Bob']]);

  // A check that changes nothing is no change.
  check(app, [['main/_Bob', { ...dead, name: 'Bob' }, MOD + 5]]);
  assert.equal(calls.updates, 1);
});

test('a kept read stands for its save while the stored state still holds what it gave', async () => {
  const { S, app } = await page();
  check(app, [['main/_Ann', ann, MOD], ['main/_Bob', { ...dead, name: 'Bob' }, MOD], ['main/_Gone', { ...dead, name: 'Gone' }, MOD]]);
  const [, bob, gone] = S.chars;
  S.removedGraves = [gone.link];
  S.chars.splice(2, 1);
  const read = (mod, more) => ({ v: 3, report: { ok: true }, mod, ...more });
  for (const [what, key, r, change, stands] of [
    ['a living character read from it', 'main/_Ann', read(MOD), null, true],
    ['a living character read from another time', 'main/_Ann', read(MOD - 1), null, false],
    ['a grave with its last save kept', 'main/_Bob', read(MOD), () => { bob.keptSave = { size: 1 }; }, true],
    ['a grave without it', 'main/_Bob', read(MOD), () => { delete bob.keptSave; }, false],
    ['a grave from an older snapshot', 'main/_Bob', read(MOD), () => { bob.keptSave = { size: 1 }; bob.snapVer = 2; }, false],
    ['a folder laid to rest', 'main/_Gone', read(MOD), null, true],
    ['a hardcore save of no character', 'main/_New', read(MOD), null, false],
    ['a softcore save', 'main/_Soft', read(MOD, { softcore: { name: 'Soft' } }), null, true],
    ['a read by an older page', 'main/_Ann', read(MOD, { v: 2 }), null, false],
  ]) {
    change?.();
    assert.equal(app.keptStamps(S, new Map([[key, r]])).get(key), stands ? r.mod : undefined, what);
  }
});
