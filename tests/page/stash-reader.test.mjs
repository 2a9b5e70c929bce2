// The shared stash reader on files built by the test encoder.
import test from 'node:test';
import assert from 'node:assert/strict';
import { loadModules } from './page-modules.mjs';
import { encodeStash } from '../encoders/stash-encoder.mjs';

const { GDStash } = await loadModules([]);
const plain = structuredClone;

const crystal = { base: 'records/items/materia/compa_aethercrystal.dbr', stack: 25 };
const shard = { base: 'records/items/crafting/materials/craft_aethershard.dbr', stack: 40 };
const full = Array.from({ length: 144 }, (_, i) => ({ ...shard, x: i % 8, y: (i / 8) | 0 }));
const places = (stash) => stash.pages.map((p) => p.items.map((it) => [it.base, it.stack, it.x, it.y]));

test('pages, their sizes and items, under any seed; a damaged page is a warning and the others read', () => {
  const cases = [
    ['empty file', {}, [], []],
    ['empty pages', { pages: [{}, { width: 8, height: 16 }] }, [[], []], []],
    ['items placed by float', { seed: 0, pages: [{ items: [{ ...crystal, x: 2.5, y: 1 }] }, { items: [shard] }] },
      [[[crystal.base, 25, 2.5, 1]], [[shard.base, 40, 0, 0]]], []],
    ['a full page', { pages: [{ width: 8, height: 18, items: full }] }, [full.map((it) => [it.base, 40, it.x, it.y])], []],
    ['version 4 has no expansion byte', { version: 4, pages: [{ items: [crystal] }] }, [[[crystal.base, 25, 0, 0]]], []],
    ['the newer item layout', { pages: [{ items: [crystal], extraWords: 4 }] }, [[[crystal.base, 25, 0, 0]]], []],
    ['a torn page between good ones', { pages: [{ items: [crystal] }, { items: [shard], tail: [9, 9] }, { items: [shard] }] },
      [[[crystal.base, 25, 0, 0]], [], [[shard.base, 40, 0, 0]]], [/^stash page 2 not read \(item layout mismatch\)$/]],
    ['a page claiming too many items', { pages: [{ items: [crystal], count: 3 }, { items: [shard] }] },
      [[], [[shard.base, 40, 0, 0]]], [/^stash page 1 not read \(.+\)$/]],
    ['bytes after the pages are stepped over', { pages: [{ items: [crystal] }], tail: [1, 2, 3, 4] },
      [[[crystal.base, 25, 0, 0]]], []],
  ];
  for (const [what, desc, pages, warnings] of cases) {
    const stash = plain(GDStash.parse(encodeStash(desc)));
    assert.deepEqual(places(stash), pages, what);
    assert.equal((stash.warnings || []).length, warnings.length, what);
    warnings.forEach((w, i) => assert.match(stash.warnings[i], w, what));
  }
  const sized = GDStash.parse(encodeStash({ mod: 'gdx2', pages: [{ width: 8, height: 16 }] }));
  assert.deepEqual([sized.mod, sized.expansion, sized.pages[0].width, sized.pages[0].height], ['gdx2', 3, 8, 16]);
});

test('files that are not a shared stash fail with their reason', () => {
  const cases = [
    ['another file version', { fileVersion: 3 }, 'not a Grim Dawn shared stash file'],
    ['another block', { blockId: 17 }, 'not a Grim Dawn shared stash file'],
    ['a block longer than the file', { length: 1e6 }, 'block 18 runs past end of file'],
    ['an absurd page count', { pageCount: 101 }, 'bad stash page count'],
    ['a page past the file', { pages: [{ items: [crystal], length: 1e4 }] }, 'block runs past end of file'],
  ];
  for (const [what, desc, message] of cases) assert.throws(() => GDStash.parse(encodeStash(desc)), { message }, what);
  assert.throws(() => GDStash.parse(new Uint8Array(6)), { message: /^unexpected end of file at \d+$/ });
});

test('summary: pages used, items, and stacks summed per item record', () => {
  const stash = GDStash.parse(encodeStash({ pages: [{ items: [crystal, shard, crystal] }, {}, { items: [shard], count: 2 }] }));
  assert.deepEqual(plain(GDStash.summary(stash)), {
    pages: 3, pagesUsed: 1, items: 3, unread: 1, held: { [crystal.base]: 50, [shard.base]: 40 },
  });
});

test('a damaged file fails with one of the reader\'s own texts, or reads with warnings', () => {
  const FATAL = /^(unexpected end of file at \d+|not a Grim Dawn shared stash file|bad string length \d+|bad stash page count|block 18 runs past end of file|block runs past end of file|overran block|written by a newer Grim Dawn than this tracker knows: update Cairnkeeper)$/;
  const WARNING = /^stash page \d+ not read \((unexpected end of file at \d+|bad string length \d+|bad item count \d+|overran its length|item layout mismatch)\)$/;
  const good = encodeStash({ seed: 0, pages: [{ items: [crystal, shard] }, { items: full.slice(0, 3) }, {}] });
  let seed = 7;
  const rand = (n) => { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return seed % n; };
  const damaged = [];
  const seen = { failed: 0, warned: 0 };
  for (let n = 0; n < good.length; n += 3) damaged.push(good.subarray(0, n));
  for (let i = 0; i < 1500; i++) {
    const buf = Uint8Array.from(good);
    for (let f = 0; f <= rand(3); f++) buf[rand(buf.length)] ^= 1 << rand(8);
    damaged.push(buf);
  }
  for (const [i, buf] of damaged.entries()) {
    let stash;
    try {
      stash = GDStash.parse(buf);
    } catch (e) {
      assert.match(e.message, FATAL, 'file ' + i);
      seen.failed++;
      continue;
    }
    if (stash.warnings) seen.warned++;
    for (const w of stash.warnings || []) assert.match(w, WARNING, 'file ' + i);
    assert.ok(Array.isArray(stash.pages), 'file ' + i);
    GDStash.summary(stash);
  }
  // Both ways out were taken: the damage reached the pages, not only the header.
  assert.ok(seen.failed > 0 && seen.warned > 0, JSON.stringify(seen));
});
