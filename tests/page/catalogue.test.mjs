// The shrine catalogue's tables and the devotion rules.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';

const page = await loadModules(['tracker/catalogue.js']);
// Copied into this realm so that they compare with plain values.
const { SHRINES, SHRINE_UID, UID_TO_SHRINE, CAVE_ENTRANCE, GROUPS, GROUP_NAMES, DIFFS, EXP_LABEL } =
  structuredClone({
    SHRINES: page.SHRINES, SHRINE_UID: page.SHRINE_UID, UID_TO_SHRINE: page.UID_TO_SHRINE,
    CAVE_ENTRANCE: page.CAVE_ENTRANCE, GROUPS: page.GROUPS, GROUP_NAMES: page.GROUP_NAMES,
    DIFFS: page.DIFFS, EXP_LABEL: page.EXP_LABEL,
  });
const F = page.F;
const DIFF_KEYS = ['normal', 'elite', 'ultimate'];
const ALL = { AoM: true, FG: true, FoA: true };
const NONE = { AoM: false, FG: false, FoA: false };

let owned = ALL;
function owning(exp) {
  owned = exp;
}
const counts = (ch) => DIFF_KEYS.map((d) => structuredClone(page.countDiff(ch, d, owned)));
const combat = () => DIFF_KEYS.map((d) => SHRINES.filter((s) => page.availableWith(s, d, owned) && s.req[d] === F).length);

test('the catalogue: 66 shrines, each with one unique identifier and known groups', () => {
  assert.equal(SHRINES.length, 66);
  const keys = SHRINES.map((s) => s.id);
  assert.equal(new Set(keys).size, 66);
  assert.deepEqual(Object.keys(SHRINE_UID).map(Number).sort((a, b) => a - b), [...keys].sort((a, b) => a - b));
  const uids = Object.values(SHRINE_UID);
  assert.equal(new Set(uids).size, 66);
  for (const u of uids) assert.match(u, /^[0-9A-F]{32}$/);
  for (const s of SHRINES) assert.equal(UID_TO_SHRINE[SHRINE_UID[s.id]], s.id);

  assert.equal(Object.keys(CAVE_ENTRANCE).length, 35);
  for (const k of Object.keys(CAVE_ENTRANCE)) assert.ok(keys.includes(Number(k)), k);

  assert.deepEqual(GROUPS.map((g) => g.key), ['a1', 'a2', 'a3', 'a4', 'a5', 'a6', 'fg', 'foa']);
  assert.equal(GROUP_NAMES.foa, 'Fangs of Asterkarn');
  for (const s of SHRINES) {
    assert.ok(GROUP_NAMES[s.g], s.id);
    assert.ok(s.exp === '' || EXP_LABEL[s.exp], s.id);
  }
  assert.deepEqual(DIFFS.map((d) => d.key + ':' + d.label), ['normal:Normal', 'elite:Elite', 'ultimate:Ultimate']);
  assert.equal(page.CAP, 55);

  const secret = SHRINES.filter((s) => s.secret);
  assert.deepEqual(secret.map((s) => s.id), [1368, 1820, 8953, 92197]);
  for (const s of secret) assert.deepEqual({ ...s.req }, { normal: null, elite: null, ultimate: 'Skeleton Key' });
  assert.equal(SHRINES.find((s) => s.id === 1927).req.ultimate, "Ancient Heart + Blood of Ch'thon + Tainted Brain Matter");
});

test('available shrines per difficulty follow the owned expansions', () => {
  owning(ALL);
  assert.deepEqual(counts(null), [[0, 55], [0, 58], [0, 66]]);
  assert.deepEqual(combat(), [31, 33, 35]);
  owning(NONE);
  assert.deepEqual(counts(null), [[0, 28], [0, 28], [0, 29]]);
  owning({ AoM: true }); // a stored record with only AoM owns neither FG nor FoA
  const aom = counts(null);
  owning({ AoM: true, FG: false, FoA: true });
  const noFg = counts(null);
  owning(ALL);
  const all = counts(null);
  assert.deepEqual(all.map((c, i) => c[1] - noFg[i][1]), [16, 19, 24]);
  assert.ok(aom.every((c, i) => c[1] < noFg[i][1]));
});

test('unowned expansions leave the counts but keep what was restored', () => {
  const fg = SHRINES.filter((s) => s.exp === 'FG' && s.req.normal != null).map((s) => s.id);
  const ch = { done: { normal: { 1515: 1, 7546: 1 }, elite: {}, ultimate: { 1368: 5 } } };
  for (const k of fg) ch.done.normal[k] = 1;
  owning(ALL);
  assert.deepEqual(counts(ch), [[2 + fg.length, 55], [0, 58], [1, 66]]);
  owning({ AoM: true, FG: false, FoA: true });
  assert.deepEqual(counts(ch), [[2, 55 - 16], [0, 58 - 19], [1, 66 - 24]]);
  assert.equal(page.shrineCount(ch, 'normal'), 2 + fg.length);
  assert.equal(page.devo(ch).camp, 3 + fg.length);
  assert.equal(page.isDone(ch, 'normal', 1515), true);
  assert.equal(page.isDone(ch, 'elite', 1515), false);
  assert.equal(page.isDone(null, 'normal', 1515), false);
  assert.equal(page.isDone({ done: { normal: {} } }, 'normal', 'constructor'), false);
});

test('devotion points', () => {
  const restored = (n) => {
    const done = { normal: {}, elite: {}, ultimate: {} };
    SHRINES.slice(0, n).forEach((s, i) => { done[DIFF_KEYS[i % 3]][s.id] = 1; });
    return done;
  };
  const cases = [
    ['no character', null, { camp: 0, cruc: 0, total: 0, fromSave: false }],
    ['by hand, capped', { done: restored(40), bonus: 20 }, { camp: 40, cruc: 20, total: 55, fromSave: false }],
    ['by hand, no bonus field', { done: restored(3) }, { camp: 3, cruc: 0, total: 3, fromSave: false }],
    ['synced, save below the shrines', { done: restored(34), bonus: 9, link: 'a/b', snap: { devotionUnlocked: 30 } },
      { camp: 34, cruc: 0, total: 34, fromSave: true }],
    ['synced, Crucible points', { done: restored(34), bonus: 9, link: 'a/b', snap: { devotionUnlocked: 50 } },
      { camp: 34, cruc: 16, total: 50, fromSave: true }],
    ['synced without an unlocked total', { done: restored(34), bonus: 9, link: 'a/b', snap: {} },
      { camp: 34, cruc: 9, total: 43, fromSave: false }],
    ['a snapshot but no link', { done: restored(10), bonus: 2, snap: { devotionUnlocked: 50 } },
      { camp: 10, cruc: 2, total: 12, fromSave: false }],
    ['campaign above the cap', { done: restored(66), link: 'a/b', snap: { devotionUnlocked: 55 } },
      { camp: 66, cruc: 0, total: 55, fromSave: true }],
  ];
  for (const [what, ch, want] of cases) assert.deepEqual(structuredClone(page.devo(ch)), want, what);
});
