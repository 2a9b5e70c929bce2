import test from 'node:test';
import assert from 'node:assert/strict';
import { GDDB } from '../../site/src/readers/db.js';
import { bytesFile } from './file-object.mjs';
import { encodeArc } from '../encoders/arc.mjs';

const text = (u8) => Buffer.from(u8).toString('utf8');
const patch = (u8, off, v) => {
  const out = u8.slice();
  new DataView(out.buffer).setInt32(off, v, true);
  return out;
};
// A text long enough for several parts, with runs for LZ4 to find.
const long = Array.from({ length: 4000 }, (_, i) => `line ${i % 97} of the long entry\n`).join('');

test('archive entries read whole and part by part, stored or compressed', async () => {
  const f = bytesFile('Levels.arc', encodeArc({
    entries: [
      { name: 'a/stored.txt', data: 'kept as it is', store: 'whole' },
      { name: 'levels/world001.map', data: long, partSize: 30000 },
      { name: 'noise.bin', data: Uint8Array.from({ length: 500 }, (_, i) => (i * 7919) % 251), compress: false },
    ],
  }));
  const arc = await GDDB.openArc(f);
  assert.equal(arc.name, 'Levels.arc');
  assert.deepEqual(structuredClone(arc.entries.map((e) => [e.name, e.type, e.parts])), [['a/stored.txt', 1, 0], ['levels/world001.map', 3, 4], ['noise.bin', 3, 1]]);
  const [stored, map, noise] = arc.entries;
  assert.ok(map.csize < map.dsize);
  assert.equal(text(await arc.read(stored)), 'kept as it is');
  assert.equal(text(await arc.read(map)), long);
  assert.equal(text(await arc.readPart(map, 0)), long.slice(0, 30000));
  assert.equal(text(await arc.readPart(map, 3)), long.slice(90000));
  assert.equal((await arc.read(noise)).length, 500);
  await assert.rejects(arc.readPart(map, 4), { message: 'Levels.arc: levels/world001.map has no part 4' });
});

test('the storage type decides between the offset and the parts', async () => {
  // Type 1 with equal sizes: read at `off`, even though its part list is bogus.
  const direct = encodeArc({ entries: [{ name: 'x', data: 'direct', store: 'whole', parts: 0, firstPart: 0 }] });
  const a = await GDDB.openArc(bytesFile('a.arc', direct));
  assert.equal(text(await a.read(a.entries[0])), 'direct');
  // Another type with a single stored part is read through the part, not at `off`.
  const viaParts = encodeArc({ entries: [{ name: 'y', data: 'through its part', compress: false, off: 0 }] });
  const b = await GDDB.openArc(bytesFile('b.arc', viaParts));
  assert.equal(b.entries[0].csize, b.entries[0].dsize);
  assert.equal(text(await b.read(b.entries[0])), 'through its part');
});

test('opening reads the header and the tables only', async () => {
  const f = bytesFile('big.arc', encodeArc({ entries: [{ name: 'big', data: long }, { name: 'small', data: 'x' }] }));
  await GDDB.openArc(f);
  assert.equal(f.reads, 2);
  assert.ok(f.bytesRead < 28 + 200, `read ${f.bytesRead} bytes`);
});

test('damaged archives fail with the file name and never read past the end', async () => {
  const good = encodeArc({ entries: [{ name: 'one.txt', data: long }] });
  const tablesAt = new DataView(good.buffer).getInt32(24, true);
  const partsAt = tablesAt; // the single part's row comes first
  const entryAt = tablesAt + 12 + 'one.txt'.length;
  const cases = [
    ['version 2', patch(good, 4, 2), "bad.arc isn't a supported archive"],
    ['wrong magic', patch(good, 0, 0x00435242), "bad.arc isn't a supported archive"],
    ['shorter than a header', good.subarray(0, 20), "bad.arc isn't a supported archive"],
    ['a billion entries', patch(good, 8, 1e9), 'bad.arc is damaged (its tables reach past its end)'],
    ['a negative name table', patch(good, 20, -5), 'bad.arc is damaged (its tables reach past its end)'],
    ['tables past the end', patch(good, 24, good.length - 10), 'bad.arc is damaged (its tables reach past its end)'],
    ['a name outside the name table', patch(good, entryAt + 40, 1000), 'bad.arc is damaged (entry 0 has a bad name)'],
    ['parts outside the part table', patch(good, entryAt + 28, 2), 'bad.arc is damaged (entry 0 has bad parts)'],
  ];
  for (const [name, bytes, message] of cases) await assert.rejects(GDDB.openArc(bytesFile('bad.arc', bytes)), { message }, name);

  const reads = [
    ['a part past the end of the file', patch(good, partsAt + 4, good.length), /^bad\.arc is damaged \(it points past its own end\)$/],
    ['LZ4 garbage in a part', patch(good, partsAt + 8, 1e6), /^lz4: /],
  ];
  for (const [name, bytes, message] of reads) {
    const arc = await GDDB.openArc(bytesFile('bad.arc', bytes));
    await assert.rejects(arc.read(arc.entries[0]), { message }, name);
  }
});
