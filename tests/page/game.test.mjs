import test from 'node:test';
import assert from 'node:assert/strict';
import { GDDB } from '../../site/src/readers/db.js';
import { bytesFile } from './file-object.mjs';
import { encodeArz } from '../encoders/arz.mjs';
import { encodeArc } from '../encoders/arc.mjs';

const db = (name, records) => bytesFile(name, encodeArz({ records: records.map(([path, fields]) => ({ name: path, fields })) }));
const utf16 = (s) => Uint8Array.from([0xff, 0xfe, ...Buffer.from(s, 'utf16le')]);
const bom = (s) => Uint8Array.from([0xef, 0xbb, 0xbf, ...Buffer.from(s)]);
const texts = (name, files) => bytesFile(name, encodeArc({ entries: Object.entries(files).map(([n, data]) => ({ name: n, data })) }));

test('databases stack by rank: expansions over the Crucible over the base game; mods never count', async () => {
  const shared = 'records/items/shared.dbr';
  const files = [
    { path: 'gdx2\\database\\GDX2.arz', file: db('GDX2.arz', [[shared, { from: 'gdx2' }]]) },
    { path: 'mods/bigmod/database/bigmod.arz', file: db('bigmod.arz', [[shared, { from: 'mod' }]]) },
    { path: 'database/database.arz', file: db('database.arz', [[shared, { from: 'base' }], ['records/base.dbr', { from: 'base' }]]) },
    { path: 'Settings/database/x.arz', file: db('x.arz', [[shared, { from: 'settings' }]]) },
    { path: 'survivalmode1/database/SurvivalMode1.arz', file: db('SurvivalMode1.arz', [[shared, { from: 'crucible' }], ['records/crucible.dbr', { from: 'crucible' }]]) },
    { path: 'gdx1/database/GDX1.arz', file: db('GDX1.arz', [[shared, { from: 'gdx1' }], ['records/crucible.dbr', { from: 'gdx1' }]]) },
    { path: 'save/database/old.arz', file: db('old.arz', [['records/base.dbr', { from: 'save' }]]) },
  ];
  const game = await GDDB.openGame(files);
  assert.deepEqual([...game.dbs], ['database.arz (2 records)', 'SurvivalMode1.arz (2 records)', 'GDX1.arz (2 records)', 'GDX2.arz (1 records)']);
  assert.equal((await game.record('Records\\Items\\Shared.dbr')).from, 'gdx2');
  assert.equal((await game.record('records/crucible.dbr')).from, 'gdx1');
  assert.equal((await game.record('records/base.dbr')).from, 'base');
  assert.equal(await game.record('records/nowhere.dbr'), null);
  assert.equal(await game.record(''), null);
});

test('record lookups are cached, misses too, failures not', async () => {
  const base = db('database.arz', [['records/a.dbr', { v: 1 }]]);
  const game = await GDDB.openGame([{ path: 'database/database.arz', file: base }]);
  const before = base.reads;
  const [a, b] = await Promise.all([game.record('records/a.dbr'), game.record('RECORDS/A.DBR')]);
  assert.equal(a, b);
  await game.record('records\\a.dbr');
  await game.record('records/none.dbr');
  await game.record('records/none.dbr');
  assert.equal(base.reads - before, 1);

  const broken = encodeArz({ records: [{ name: 'records/b.dbr', fields: { v: 1 } }] });
  broken[24] = 0xf0; // literal length 15 with its extension cut off by garbage
  broken.fill(0xff, 25, 30);
  const bad = bytesFile('database.arz', broken);
  const g2 = await GDDB.openGame([{ path: 'database/database.arz', file: bad }]);
  await assert.rejects(g2.record('records/b.dbr'), /^Error: lz4: /);
  const reads = bad.reads;
  await assert.rejects(g2.record('records/b.dbr'), /^Error: lz4: /);
  assert.equal(bad.reads, reads + 1);
});

test('the text map: every encoding, later text wins, cleaned, male form', async () => {
  const base = texts('Text_EN.arc', {
    'tags_items.txt': '# a comment=not a tag\ntagA=First\r\nno equals sign here\n=starts with equals\n  tagB  =  spaced out  \ntagA=Second\n',
    'tags_ui.TXT': bom('tagClass=[ms]Sorcerer[fs]Sorceress\ntagColour={^y}Gold{^w} and ^rred\ntagEmpty=\n'),
    'credits': 'tagCredits=never read\n',
  });
  const expansion = texts('Text_EN.arc', { 'tags_gdx1.txt': utf16('tagB=Überschrieben\r\ntagNew=Ωmega\r\n') });
  const game = await GDDB.openGame([
    { path: 'gdx1/resources/Text_EN.arc', file: expansion },
    { path: 'resources/text_en.ARC', file: base },
    { path: 'database/database.arz', file: db('database.arz', [['records/a.dbr', { v: 1 }]]) },
    { path: 'mods/m/resources/Text_EN.arc', file: texts('Text_EN.arc', { 'm.txt': 'tagA=from a mod\n' }) },
  ]);
  const cases = [
    ['tagA', 'Second'],
    ['tagB', 'Überschrieben'],
    ['tagNew', 'Ωmega'],
    ['tagClass', 'Sorcerer'],
    ['tagColour', 'Gold and red'],
    ['tagEmpty', ''],
    ['tagCredits', ''],
    ['# a comment', ''],
    ['tagUnknown', ''],
    ['', ''],
  ];
  for (const [tag, want] of cases) assert.equal(game.text(tag), want, tag);
  assert.equal(game.textCount, 6);
  assert.equal(game.dbs[0], 'database.arz (1 records)');
});

test('text helpers and the database label', async () => {
  assert.equal(GDDB.decodeText(utf16('tag=ä')), 'tag=ä');
  assert.equal(GDDB.decodeText(bom('tag=ä')), 'tag=ä');
  assert.equal(GDDB.decodeText(Buffer.from('tag=ä')), 'tag=ä');
  assert.equal(GDDB.clean('  {^Y}Rare^g  '), 'Rare');
  assert.equal(GDDB.genderize('[ms]Witch Hunter[fs]Witch Huntress'), 'Witch Hunter');
  assert.equal(GDDB.genderize('Plain'), 'Plain');
  const many = Array.from({ length: 1234 }, (_, i) => [`records/r${i}.dbr`, { i }]);
  const game = await GDDB.openGame([{ path: 'database/database.arz', file: db('database.arz', many) }]);
  assert.deepEqual([...game.dbs], ['database.arz (1,234 records)']);
  await assert.rejects(GDDB.openGame([{ path: 'resources/Text_EN.arc', file: texts('Text_EN.arc', {}) }]), {
    message: 'No game database found. Pick your Grim Dawn install folder (the one with Grim Dawn.exe).',
  });
});
