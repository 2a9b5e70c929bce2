// The nemesis board: killers ranked by how many characters they took.
import test from 'node:test';
import assert from 'node:assert/strict';
import { nemesisBoard } from '../../site/src/hall/nemesis.js';

const DAY = 86400000;
const grave = (id, killedBy, diedAt, extra = {}) => ({ id, name: id, status: 'fallen', killedBy, diedAt, ...extra });
const TEXT = { tagBossLoghorrean: 'Loghorrean, Dweller of the Deep' };
const naming = { text: (tag) => TEXT[tag] || '', pretty: (tag) => `pretty:${tag}` };

test('graves grouped by killer and ranked', () => {
  const graves = [
    grave('zombie1', 'tagEnemyZombieA01', 1 * DAY),
    grave('unknown1', '', 2 * DAY),
    // Only this victim's gear lookup named the monster: the whole group takes the name.
    grave('zombie2', 'tagEnemyZombieA01', 5 * DAY, { names: { tagEnemyZombieA01: 'Zombie Brute' } }),
    grave('unknown2', undefined, undefined),
    grave('boss', 'tagBossLoghorrean', 3 * DAY),
    grave('typed', 'Cronley', 4 * DAY, { names: { Cronley: 'Cronley' } }),
    grave('raw', 'tagHeroGhostH05', 0),
    grave('zombie3', 'TAGENEMYZOMBIEA01', 0),
  ];
  const board = nemesisBoard(graves, naming).map((k) => [k.name, k.unknown, k.graves.map((c) => c.id)]);
  assert.deepEqual(board, [
    ['Zombie Brute', false, ['zombie2', 'zombie1', 'zombie3']],
    ['Unknown', true, ['unknown1', 'unknown2']],  // counted like any killer
    ['Cronley', false, ['typed']],  // equal counts: the one that killed last first
    ['Loghorrean, Dweller of the Deep', false, ['boss']],  // named from the game text
    ['pretty:tagHeroGhostH05', false, ['raw']],  // no English name anywhere: the raw tag's form
  ]);
});

test('at equal counts and times Unknown goes last; no graves, no board', () => {
  const board = nemesisBoard([grave('u', '', DAY), grave('b', 'tagB', DAY), grave('a', 'tagA', DAY)], naming);
  assert.deepEqual(board.map((k) => k.name), ['pretty:tagA', 'pretty:tagB', 'Unknown']);
  assert.deepEqual(nemesisBoard([], naming), []);
});
