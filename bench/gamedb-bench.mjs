// Builds a game-sized database (tens of thousands of records, a multi-megabyte
// string table, about 100 MB) and a text archive in a temporary folder, then
// prints what opening them reads and costs, and the cost of record lookups.
// Run: node bench/gamedb-bench.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fixtures } from '../tests/page/page-modules.mjs';
import { GDDB } from '../site/src/readers/db.js';
import { diskFile } from '../tests/page/file-object.mjs';
import { encodeArz, float } from '../tests/encoders/arz.mjs';
import { encodeArc } from '../tests/encoders/arc.mjs';

const RECORDS = 40000;
const FIELDS = 200;
const TAGS = 60000;

let seed = 1;
const rand = (n) => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) % n);
// Wall and CPU time since a mark: on a shared machine the CPU time is the steadier figure.
const now = () => ({ wall: process.hrtime.bigint(), cpu: process.cpuUsage() });
const ms = (t0) => Number(process.hrtime.bigint() - t0.wall) / 1e6;
const cpuMs = (t0) => process.cpuUsage(t0.cpu).user / 1000;
const both = (t0, per = 1) => `${(ms(t0) / per).toFixed(per > 1 ? 3 : 1)} ms wall, ${(cpuMs(t0) / per).toFixed(per > 1 ? 3 : 1)} ms cpu`;
const mb = (n) => (n / 1048576).toFixed(1) + ' MB';

// Writes the files; the records built on the way are garbage afterwards, so
// they don't weigh on the collector during the measurements.
function build(dir) {
  const fieldNames = Array.from({ length: 3000 }, (_, i) => `field${i}Name${'x'.repeat(i % 20)}`);
  const values = Array.from({ length: 60000 }, (_, i) => `records/some/value/path_${i}_${'v'.repeat(i % 40)}.dbr`);
  const paths = Array.from({ length: RECORDS }, (_, i) => `records/items/group${i % 97}/item_${i}_${rand(1e9)}.dbr`);
  const records = paths.map((name) => {
    const fields = {};
    for (let f = 0; f < FIELDS; f++) {
      const k = fieldNames[rand(fieldNames.length)];
      const kind = rand(10);
      fields[k] = kind < 2 ? values[rand(values.length)] : kind < 4 ? float(rand(1e6) / 7) : kind < 5 ? [rand(1e9), rand(1e9), rand(1e9)] : rand(2e9);
    }
    return { name, type: 'Item', fields };
  });
  const arz = path.join(dir, 'database.arz');
  fs.writeFileSync(arz, encodeArz({ records }));
  const lines = Array.from({ length: TAGS }, (_, i) => `tagBench${i}={^y}Text number ${i} ^wwith some words ${rand(1e6)}`).join('\r\n');
  const arc = path.join(dir, 'Text_EN.arc');
  fs.writeFileSync(arc, encodeArc({ entries: [{ name: 'tags_bench.txt', data: lines }] }));
  return { arz, arc, paths };
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ck-gamedb-bench-'));
try {
  let t0 = now();
  const { arz, arc, paths } = build(dir);
  console.log(`built in ${both(t0)}: database ${mb(fs.statSync(arz).size)} (${RECORDS} records), text archive ${mb(fs.statSync(arc).size)} (${TAGS} tags)`);

  const dbFile = diskFile(arz);
  t0 = now();
  const db = await GDDB.openArz(dbFile);
  const opened = both(t0);
  const head = new DataView(new Uint8Array(await diskFile(arz).slice(0, 24).arrayBuffer()).buffer);
  const tables = 24 + head.getInt32(8, true) + head.getInt32(20, true);
  console.log(`open database: ${opened}, read ${dbFile.bytesRead} bytes in ${dbFile.reads} reads ` +
    `(header + string table + record table = ${tables} bytes) of ${dbFile.size}`);
  assert.equal(dbFile.bytesRead, tables);

  const textFile = diskFile(arc);
  t0 = now();
  const game = await GDDB.openGame([{ path: 'database/database.arz', file: diskFile(arz) }, { path: 'resources/Text_EN.arc', file: textFile }]);
  console.log(`open game (database + text archive): ${both(t0)}, ${game.textCount} text entries`);

  const sample = Array.from({ length: 2000 }, () => paths[rand(paths.length)].toUpperCase().replace(/\//g, '\\'));
  t0 = now();
  for (const p of sample) await game.record(p);
  const cold = both(t0, sample.length);
  t0 = now();
  for (const p of sample) await game.record(p);
  console.log(`record lookup, mean of ${sample.length}: cold ${cold}; warm ${both(t0, sample.length)}`);
  assert.equal(db.count, RECORDS);

  const real = diskFile(path.join(fixtures, 'game', 'Text_EN.arc'));
  t0 = now();
  const base = await GDDB.openGame([{ path: 'database/mod.arz', file: diskFile(path.join(fixtures, 'game', 'mod.arz')) }, { path: 'resources/Text_EN.arc', file: real }]);
  console.log(`the base game's Text_EN.arc (${mb(real.size)}): ${base.textCount} entries, open game with the 726-record mod.arz ${both(t0)}`);
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
