import test from 'node:test';
import assert from 'node:assert/strict';
import { GDDB } from '../../site/src/readers/db.js';
import { bytesFile } from './file-object.mjs';
import { encodeArz, float } from '../encoders/arz.mjs';

const patch = (u8, off, v) => {
  const out = u8.slice();
  new DataView(out.buffer).setInt32(off, v, true);
  return out;
};
const header = (u8) => {
  const dv = new DataView(u8.buffer, u8.byteOffset);
  return { recAt: dv.getInt32(4, true), recBytes: dv.getInt32(8, true), strAt: dv.getInt32(16, true), strBytes: dv.getInt32(20, true) };
};

const torso = {
  name: 'records/items/geartorso/d001_torso.dbr',
  type: 'ArmorProtective_Chest',
  fields: { Class: 'ArmorProtective_Chest', levelRequirement: 94, scale: float(1.5), skills: ['a.dbr', 'b.dbr', 'c.dbr'], empty: [], minus: -3 },
};

test('a record is found by any case and either slash, with its fields as stored', async () => {
  const db = await GDDB.openArz(bytesFile('database.arz', encodeArz({ records: [torso, { name: 'records/other.dbr', fields: { x: 1 } }] })));
  assert.equal(db.name, 'database.arz');
  assert.equal(db.count, 2);
  const rec = await db.record('Records\\Items\\GearTorso\\D001_Torso.dbr');
  assert.deepEqual(structuredClone(rec), {
    Class: 'ArmorProtective_Chest', levelRequirement: 94, scale: 1.5, skills: ['a.dbr', 'b.dbr', 'c.dbr'], empty: [], minus: -3,
  });
  assert.deepEqual(Object.keys(rec), Object.keys(torso.fields));
  assert.equal(await db.record('records/items/missing.dbr'), null);
});

test('opening a database reads its header and two tables only', async () => {
  const records = Array.from({ length: 300 }, (_, i) => ({ name: `records/r${i}.dbr`, fields: { n: i, values: Array.from({ length: 50 }, (_, k) => Math.imul(i * 50 + k, 2654435761)) } }));
  const bytes = encodeArz({ records });
  const f = bytesFile('big.arz', bytes);
  const db = await GDDB.openArz(f);
  const h = header(bytes);
  assert.equal(f.bytesRead, 24 + h.recBytes + h.strBytes);
  assert.ok(f.bytesRead < bytes.length / 2);
  assert.equal((await db.record('records/r299.dbr')).n, 299);
});

test('damaged databases fail with a clear error, bounded', async () => {
  const good = encodeArz({ records: [torso] });
  const h = header(good);
  const notDb = "bad.arz doesn't look like a Grim Dawn database";
  const opening = [
    ['shorter than a header', good.subarray(0, 20), notDb],
    ['record table offset 0', patch(good, 4, 0), notDb],
    ['a negative string table offset', patch(good, 16, -24), notDb],
    ['no records', patch(good, 12, 0), notDb],
    ['two billion records', patch(good, 12, 2e9), notDb],
    ['a string table past the end', patch(good, 20, good.length), notDb],
    ['a record table past the end', patch(good, 8, good.length), notDb],
    ['a billion strings', patch(good, h.strAt, 1e9), 'bad.arz is damaged (bad string count)'],
    ['a string longer than its table', patch(good, h.strAt + 4, 1e6), 'bad.arz is damaged (string table cut short)'],
    ['a record name outside the strings', patch(good, h.recAt, 5000), 'bad.arz is damaged (bad string index 5000)'],
    ['a type name longer than the table', patch(good, h.recAt + 4, 1e6), 'bad.arz is damaged (record table cut short)'],
  ];
  for (const [name, bytes, message] of opening) await assert.rejects(GDDB.openArz(bytesFile('bad.arz', bytes)), { message }, name);

  const typeLen = torso.type.length;
  const reading = [
    ['record data past the end', patch(good, h.recAt + 8 + typeLen, good.length), /^bad\.arz is damaged \(it points past its own end\)$/],
    ['a huge uncompressed size', patch(good, h.recAt + 16 + typeLen, 2e9), /^lz4: size mismatch$/],
    ['LZ4 garbage', patch(good, 24, 0x7fffffff), /^lz4: /],
  ];
  for (const [name, bytes, message] of reading) {
    const db = await GDDB.openArz(bytesFile('bad.arz', bytes));
    await assert.rejects(db.record(torso.name), { message }, name);
  }
});
