// The gear data in companion mode: what opening the game files and
// describing one character's 12 items transfer from the companion and cost,
// read by ranges through the page's own handle, next to reading the same
// files whole. The install is generated in a temporary folder, shaped like
// the real one (a database of 100,000 records and about 170 MB, a text
// archive of 60,000 entries), and served by the real companion.
// Run: tests/isolated.sh node bench/gear-bench.mjs   (the companion's port is fixed)
import fs from 'node:fs';
import path from 'node:path';
import { loadModules } from '../tests/page/page-modules.mjs';
import { startCompanion, tempHome } from '../tests/companion/harness.mjs';
import { encodeArz, float } from '../tests/encoders/arz.mjs';
import { encodeArc } from '../tests/encoders/arc.mjs';

const RECORDS = 100000;
const FIELDS = 170;
const TAGS = 60000;
const ITEMS = 12;
const GOALS = { ratio: 10, openMs: 1000 };

let seed = 7;
const rand = (n) => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) % n);
const mb = (n) => (n / 1048576).toFixed(1) + ' MB';

// Filler records with random fields, and 12 items with their affixes, relics and skills.
function install(dir) {
  const fieldNames = Array.from({ length: 3000 }, (_, i) => `field${i}Name${'x'.repeat(i % 20)}`);
  const values = Array.from({ length: 60000 }, (_, i) => `records/some/value/path_${i}_${'v'.repeat(i % 40)}.dbr`);
  // Filler records draw their fields from a pool, so that building stays quick.
  const pool = Array.from({ length: 2000 }, () => {
    const fields = {};
    for (let f = 0; f < FIELDS; f++) {
      const kind = rand(10);
      fields[fieldNames[rand(fieldNames.length)]] = kind < 2 ? values[rand(values.length)] : kind < 4 ? float(rand(1e6) / 7) : rand(2e9);
    }
    return fields;
  });
  const records = [];
  for (let i = 0; i < RECORDS - 6 * ITEMS; i++) {
    records.push({ name: `records/items/group${i % 97}/item_${i}_${rand(1e9)}.dbr`, fields: pool[i % pool.length] });
  }
  // Each item's records sit together, the items spread over the database.
  const items = [];
  for (let i = 0; i < ITEMS; i++) {
    const p = `records/items/gear/item${i}`;
    records.splice(Math.floor((i + 0.5) * records.length / ITEMS), 0,
      { name: `${p}.dbr`, fields: { Class: 'ArmorProtective_Head', itemNameTag: `tagItem${i}`, itemClassification: 'Rare', itemLevel: 60,
        levelRequirement: 55, defensiveProtection: 400 + i, characterStrength: 12, offensiveFireMin: 10, offensiveFireMax: 20,
        itemSkillName: `${p}_skill.dbr`, itemSkillLevel: 2 } },
      { name: `${p}_prefix.dbr`, fields: { lootRandomizerName: `tagPrefix${i}`, defensiveFire: 20 } },
      { name: `${p}_suffix.dbr`, fields: { lootRandomizerName: `tagSuffix${i}`, characterLifeModifier: 6 } },
      { name: `${p}_relic.dbr`, fields: { description: `tagRelic${i}`, offensiveColdModifier: 15 } },
      { name: `${p}_bonus.dbr`, fields: { characterDexterity: 10 } },
      { name: `${p}_skill.dbr`, fields: { skillDisplayName: `tagSkill${i}` } },
    );
    items.push({ base: `${p}.dbr`, prefix: `${p}_prefix.dbr`, suffix: `${p}_suffix.dbr`, relic: `${p}_relic.dbr`, relicBonus: `${p}_bonus.dbr`, augment: '' });
  }
  const gd = path.join(dir, 'Grim Dawn');
  fs.mkdirSync(path.join(gd, 'database'), { recursive: true });
  fs.mkdirSync(path.join(gd, 'resources'), { recursive: true });
  fs.writeFileSync(path.join(gd, 'database', 'database.arz'), encodeArz({ records }));
  records.length = 0;
  const tags = Array.from({ length: TAGS }, (_, i) => `tagBench${i}={^y}Text number ${i} ^wwith some words ${rand(1e6)}`);
  for (let i = 0; i < ITEMS; i++) tags.push(`tagItem${i}=Helm ${i}`, `tagPrefix${i}=Fiery`, `tagSuffix${i}=of Life`, `tagRelic${i}=Relic ${i}`, `tagSkill${i}=Skill ${i}`);
  const files = [0, 1, 2, 3].map((k) => ({ name: `tags_${k}.txt`, data: tags.filter((_, i) => i % 4 === k).join('\r\n') }));
  fs.writeFileSync(path.join(gd, 'resources', 'Text_EN.arc'), encodeArc({ entries: files }));
  return { gd, items };
}

const home = tempHome('ck-gear-bench-');
let companion;
try {
  let t0 = performance.now();
  const { gd, items } = install(home);
  const sizes = ['database/database.arz', 'resources/Text_EN.arc'].map((f) => fs.statSync(path.join(gd, f)).size);
  const total = sizes[0] + sizes[1];
  console.log(`built in ${(performance.now() - t0).toFixed(0)} ms: database ${mb(sizes[0])} (${RECORDS} records), text archive ${mb(sizes[1])} (${TAGS + 5 * ITEMS} entries)`);

  companion = await startCompanion({ home });
  // The page's fetch to the companion, counting the bytes of every reply body.
  let transferred = 0;
  let requests = 0;
  // At most six requests at a time, as a browser keeps to six connections a
  // host; node's fetch would open one per request, more than the companion
  // has workers for a page.
  let active = 0;
  const waiting = [];
  const appFetch = async (p, opts = {}) => {
    if (active < 6) active++;
    else await new Promise((r) => waiting.push(r));  // handed the slot of a request that ended
    try {
      const ask = () => fetch('http://127.0.0.1:47819' + p, { ...opts, headers: { 'X-CK': '1', ...(opts.body ? { 'Content-Type': 'application/json' } : {}), ...opts.headers } });
      // A kept-alive connection that the server closed meanwhile is asked again, as browsers do.
      const r = await ask().catch(ask);
      const buf = await r.arrayBuffer();
      transferred += buf.byteLength;
      requests++;
      return new Response(buf, { status: r.status, headers: r.headers });
    } finally {
      const next = waiting.shift();
      if (next) next();
      else active--;
    }
  };
  const set = await appFetch('/api/config', { method: 'POST', body: JSON.stringify({ gameDir: gd }) });
  if (!set.ok) throw new Error(await set.text());
  const page = await loadModules(['app/handles.js', 'gear/game-files.js'], { appFetch, File, fetch });

  // Companion mode: ranges through the page's handle.
  const cpu0 = process.cpuUsage();
  t0 = performance.now();
  const game = await page.GDDB.openGame(await page.collectGameFiles(page.appDirHandle('game')));
  const openMs = performance.now() - t0;
  const openCpuMs = process.cpuUsage(cpu0).user / 1000;
  const openBytes = transferred;
  const openRequests = requests;
  t0 = performance.now();
  const described = await Promise.all(items.map((it) => game.describe(it)));
  const describeMs = performance.now() - t0;
  const rangedBytes = transferred;
  if (described.some((d) => !d.known || !/^Fiery Helm \d+ of Life$/.test(d.name))) throw new Error('an item was not described');

  const ratio = total / rangedBytes;
  console.log(`companion mode, by ranges: open ${openMs.toFixed(0)} ms wall, ${openCpuMs.toFixed(0)} ms cpu of the page's side ` +
    `(${mb(openBytes)} in ${openRequests} requests), ` +
    `describe ${ITEMS} items ${describeMs.toFixed(0)} ms; ${mb(rangedBytes)} transferred in all`);

  // The same files read whole (in 8 MB pieces: one reply of 170 MB outlasts
  // the server's write time-out on a loaded machine), then opened from memory.
  transferred = 0;
  t0 = performance.now();
  const whole = [];
  for (const [i, rel] of ['database/database.arz', 'resources/Text_EN.arc'].entries()) {
    const u8 = new Uint8Array(sizes[i]);
    for (let at = 0; at < u8.length; at += 8 << 20) u8.set(await page.appRange('game', rel, at, Math.min(8 << 20, u8.length - at)), at);
    whole.push({ path: rel, file: { name: path.basename(rel), size: u8.length, slice: (a, b) => ({ arrayBuffer: async () => u8.slice(a, b).buffer }) } });
  }
  const wholeGame = await page.GDDB.openGame(whole);
  const wholeOpenMs = performance.now() - t0;
  t0 = performance.now();
  await Promise.all(items.map((it) => wholeGame.describe(it)));
  const wholeDescribeMs = performance.now() - t0;
  console.log(`read whole: open ${wholeOpenMs.toFixed(0)} ms, describe ${ITEMS} items ${wholeDescribeMs.toFixed(0)} ms; ${mb(transferred)} transferred`);
  console.log(`bytes: ${ratio.toFixed(1)}x fewer than the files' ${mb(total)} (goal >= ${GOALS.ratio}x: ${ratio >= GOALS.ratio ? 'met' : 'MISSED'}); ` +
    `open ${openMs.toFixed(0)} ms (goal < ${GOALS.openMs} ms: ${openMs < GOALS.openMs ? 'met' : 'MISSED'})`);
} finally {
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
}
