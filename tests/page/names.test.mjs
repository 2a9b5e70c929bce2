// Readable fallback names for the game's text tags.
import test from 'node:test';
import assert from 'node:assert/strict';
import * as page from '../../site/src/tracker/names.js';


test('prettyTag turns a text tag into a name', () => {
  const cases = [
    ['tagEnemyZombieA01', 'Zombie'],
    ['tagHeroGhostH05', 'Ghost'],
    ['TAGBOSSLokarr', 'Lokarr'],
    ['tagNemesisKubaB12c', 'Kuba'],
    ['tagMonsterBloodOfChthon', 'Blood Of Chthon'],
    ['tagWarden01', 'Warden'],
    ['tagSkeletonKeyMaster', 'Skeleton Key Master'],
    ['tagEnemy', 'tagEnemy'],
    ['tagHero07', 'tagHero07'],
    ['Cronley', 'Cronley'],
    ['', ''],
    [undefined, ''],
  ];
  for (const [tag, name] of cases) assert.equal(page.prettyTag(tag), name, String(tag));
});
