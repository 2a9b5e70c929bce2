// Decode throughput of the character save reader: parse + resolve + snapshot
// on a large save (full inventory and stash, many skills, long lists).
// Usage: node bench/save-bench.mjs [seconds]
import { loadModules } from '../tests/page/page-modules.mjs';
import { encodeSave, item, masterySkill } from '../tests/encoders/save-encoder.mjs';

const page = await loadModules(['tracker/catalogue.js']);
const { GDSave, UID_TO_SHRINE, SHRINES } = { GDSave: page.GDSave, UID_TO_SHRINE: page.UID_TO_SHRINE, SHRINES: page.SHRINES };

const affix = (kind, i) => `records/items/lootaffixes/${kind}/ad${String(i % 97).padStart(3, '0')}_res_firelightning_0${i % 9}.dbr`;
const gear = (i) => item({
  base: `records/items/gearweapons/swords1h/d${String(i % 300).padStart(3, '0')}_sword.dbr`,
  prefix: affix('prefix', i), suffix: affix('suffix', i),
  relic: i % 3 ? '' : 'records/items/materia/compb_eldritchmirror.dbr',
  augment: i % 2 ? '' : 'records/items/enchants/c01a_enchant.dbr',
  seed: (i * 2654435761) >>> 0, stack: 1, x: i % 10, y: (i / 10) | 0,
});
const container = (n, from) => ({ items: Array.from({ length: n }, (_, i) => gear(from + i)) });
const uid = (i) => Uint8Array.from({ length: 16 }, (_, k) => (i * 31 + k * 7) & 0xff);
const ids = SHRINES.map((s) => s.id);

const buf = encodeSave({
  name: 'Benchmark', level: 100, seed: 0x1b873593,
  masteries: [{ id: 6, level: 50 }, { id: 8, level: 50 }],
  skills: Array.from({ length: 120 }, (_, i) => ({ ...masterySkill(6), name: `records/skills/playerclass06/skill_${i}_modifier.dbr`, level: i % 16 })),
  shrines: { normal: ids.slice(0, 55), elite: ids.slice(0, 58), ultimate: ids },
  equipment: Array.from({ length: 12 }, (_, i) => gear(i)),
  weapons: [[gear(12), gear(13)], [gear(14), gear(15)]],
  deaths: 0, killedBy: 'tagGDX2Boss_Final01',
  patch: {
    3: { sacks: [container(160, 0), container(120, 200), container(120, 400), container(120, 600), container(120, 800)] },
    4: { pages: Array.from({ length: 6 }, (_, p) => container(100, 1000 + p * 100)) },
    5: { lists: [Array.from({ length: 300 }, (_, i) => uid(i)), Array.from({ length: 300 }, (_, i) => uid(i + 1)), []] },
    6: { lists: [Array.from({ length: 40 }, (_, i) => uid(i + 7)), [], []] },
    7: { lists: [Array.from({ length: 800 }, (_, i) => uid(i + 9)), Array.from({ length: 800 }, (_, i) => uid(i + 3)), []] },
    16: { pairs: Array.from({ length: 400 }, (_, i) => [`records/creatures/enemies/boss_${i}.dbr`, i]) },
    12: { raw: new Uint8Array(20000).fill(0x3c) },
  },
});

function once() {
  const save = GDSave.parse(buf);
  GDSave.resolve(save, UID_TO_SHRINE, '');
  return GDSave.snapshot(save);
}

const check = GDSave.parse(buf);
if (check.warnings) throw new Error('bench save has warnings: ' + check.warnings.join('; '));
const seconds = Number(process.argv[2] || 2);
for (let i = 0; i < 20; i++) once(); // warm up
// CPU time of this process, so that other work on the machine doesn't skew the figure.
const cpu = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1e6; };
let runs = 0;
const c0 = cpu();
const t0 = process.hrtime.bigint();
let elapsed = 0;
while (elapsed < seconds) {
  for (let i = 0; i < 10; i++) once();
  runs += 10;
  elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
}
const used = cpu() - c0;
const mb = (buf.length * runs) / 1e6;
console.log(`save: ${(buf.length / 1024).toFixed(0)} KiB, ${runs} decodes, ${used.toFixed(2)} s of CPU: ` +
  `${(mb / used).toFixed(1)} MB/s, ${((used / runs) * 1000).toFixed(2)} ms per save`);
