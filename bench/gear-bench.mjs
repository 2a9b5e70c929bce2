// The gear data in companion mode: what opening the game files and
// describing one character's 12 items transfer from the companion and cost,
// read by ranges through the page's own handle, next to reading the same
// files whole. The install is generated in a temporary folder, shaped like
// the real one (a database of 100,000 records and about 170 MB, a text
// archive of 60,000 entries), and served by the real companion.
// Run: tests/isolated.sh node bench/gear-bench.mjs   (the companion's port is fixed)
import fs from 'node:fs';
import path from 'node:path';
import { loadScripts } from '../tests/page/load-readers.mjs';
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
  const records = [];
  for (let i = 0; i < RECORDS - 6 * ITEMS; i++) {
    const fields = {};
    for (let f = 0; f < FIELDS; f++) {
      const kind = rand(10);
      fields[fieldNames[rand(fieldNames.length)]] = kind < 2 ? values[rand(values.length)] : kind < 4 ? float(rand(1e6) / 7) : rand(2e9);
    }
    records.push({ name: `records/items/group${i % 97}/item_${i}.dbr`, fields });
  }
  const items = [];
  for (let i = 0; i < ITEMS; i++) {
    const p = `records/items/gear/item${i}`;
    records.push(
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
  const appFetch = async (p, opts = {}) => {
    const r = await fetch('http://127.0.0.1:47819' + p, { ...opts, headers: { 'X-CK': '1', ...(opts.body ? { 'Content-Type': 'application/json' } : {}), ...opts.headers } });
    const buf = await r.arrayBuffer();
    transferred += buf.byteLength;
    requests++;
    return new Response(buf, { status: r.status, headers: r.headers });
  };
  const set = await appFetch('/api/config', { method: 'POST', body: JSON.stringify({ gameDir: gd }) });
  if (!set.ok) throw new Error(await set.text());
  const page = loadScripts('readers', ['app/app-handles.js', 'app/game-files.js'], { appFetch, File, fetch });


  // Companion mode: ranges through the page's handle.
  t0 = performance.now();
  const game = await page.GDDB.openGame(await page.collectGameFiles(page.appDirHandle('game')));
  const openMs = performance.now() - t0;
  const openBytes = transferred;
  const openRequests = requests;
  t0 = performance.now();
  const described = await Promise.all(items.map((it) => game.describe(it)));
  const describeMs = performance.now() - t0;
  const rangedBytes = transferred;
  if (described.some((d) => !d.known || !/^Fiery Helm \d+ of Life$/.test(d.name))) throw new Error('an item was not described');

  // The same files read whole, then opened from memory.
  transferred = 0;
  t0 = performance.now();
  const whole = [];
  for (const rel of ['database/database.arz', 'resources/Text_EN.arc']) {
    const r = await appFetch('/api/read?root=game&p=' + rel);
    const u8 = new Uint8Array(await r.arrayBuffer());
    whole.push({ path: rel, file: { name: path.basename(rel), size: u8.length, slice: (a, b) => ({ arrayBuffer: async () => u8.slice(a, b).buffer }) } });
  }
  const wholeGame = await page.GDDB.openGame(whole);
  const wholeOpenMs = performance.now() - t0;
  t0 = performance.now();
  await Promise.all(items.map((it) => wholeGame.describe(it)));
  const wholeDescribeMs = performance.now() - t0;

  const ratio = total / rangedBytes;
  console.log(`companion mode, by ranges: open ${openMs.toFixed(0)} ms (${mb(openBytes)} in ${openRequests} requests), ` +
    `describe ${ITEMS} items ${describeMs.toFixed(0)} ms; ${mb(rangedBytes)} transferred in all`);
  console.log(`read whole: open ${wholeOpenMs.toFixed(0)} ms, describe ${ITEMS} items ${wholeDescribeMs.toFixed(0)} ms; ${mb(transferred)} transferred`);
  console.log(`bytes: ${ratio.toFixed(1)}x fewer than the files' ${mb(total)} (goal >= ${GOALS.ratio}x: ${ratio >= GOALS.ratio ? 'met' : 'MISSED'}); ` +
    `open ${openMs.toFixed(0)} ms (goal < ${GOALS.openMs} ms: ${openMs < GOALS.openMs ? 'met' : 'MISSED'})`);
} finally {
  await companion?.stop();
  fs.rmSync(home, { recursive: true, force: true });
}
