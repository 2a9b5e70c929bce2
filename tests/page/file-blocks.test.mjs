// The block-cached file over ranged reads: the right bytes for any range,
// neighbouring missing blocks in one request, big reads straight through,
// failed reads asked again, and a bounded cache.
import test from 'node:test';
import assert from 'node:assert/strict';
import { blockFile } from '../../site/src/readers/file-blocks.js';
import { GDDB } from '../../site/src/readers/db.js';

const SIZE = 100000;
const bytes = Uint8Array.from({ length: SIZE }, (_, i) => (i * 7 + (i >> 8)) & 0xff);

function remote({ fail = 0 } = {}) {
  const asked = [];
  let failing = fail;
  const file = blockFile({ name: 'x.arz', size: SIZE, fetchRange: async (off, len) => {
    asked.push([off, len]);
    if (failing-- > 0) throw new Error('connection reset');
    return bytes.slice(off, off + len);
  } }, { blockSize: 1000, kept: 4 });
  const read = async (a, b) => new Uint8Array(await file.slice(a, b).arrayBuffer());
  return { file, asked, read };
}

test('ranges come back whole and right, neighbours fetched together, big reads straight', async () => {
  const { asked, read } = remote();
  assert.deepEqual(await read(10, 20), bytes.slice(10, 20));
  assert.deepEqual(await read(990, 2010), bytes.slice(990, 2010));
  assert.deepEqual(asked, [[0, 1000], [1000, 2000]], 'block 0 kept, blocks 1 and 2 in one request');
  assert.deepEqual(await read(500, 1500), bytes.slice(500, 1500));
  assert.equal(asked.length, 2, 'cached blocks are not asked again');
  assert.deepEqual(await read(99500, 100000), bytes.slice(99500), 'the last block is short');
  assert.deepEqual(await read(20000, 30000), bytes.slice(20000, 30000));
  assert.deepEqual(asked.slice(-1), [[20000, 10000]]);
  assert.deepEqual(await read(5, 5), new Uint8Array(0));
});

test('a failed read is asked again; the cache keeps a bounded number of blocks', async () => {
  const { asked, read } = remote({ fail: 1 });
  await assert.rejects(read(0, 10), /connection reset/);
  assert.deepEqual(await read(0, 10), bytes.slice(0, 10));
  for (let k = 1; k <= 6; k++) await read(k * 1000, k * 1000 + 1);
  const before = asked.length;
  await read(0, 10);
  assert.equal(asked.length, before + 1, 'the oldest block was let go');
});

test('the readers open a database through it', async () => {
  const { encodeArz } = await import('../encoders/arz.mjs');
  const db = encodeArz({ records: [{ name: 'records/a.dbr', fields: { characterStrength: 5 } }] });
  const file = blockFile({ name: 'database.arz', size: db.length, fetchRange: async (off, len) => db.slice(off, off + len) });
  const game = await GDDB.openGame([{ path: 'database/database.arz', file }]);
  assert.deepEqual([...GDDB.statLines(await game.record('records/a.dbr'))], ['+5 Physique']);
});
