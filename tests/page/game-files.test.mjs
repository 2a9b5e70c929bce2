// The readers against files written by the game's own tools.
import test from 'node:test';
import assert from 'node:assert/strict';
import { fixture } from './page-modules.mjs';
import { GDDB } from '../../site/src/readers/db.js';
import { diskFile } from './file-object.mjs';

const real = (name) => diskFile(fixture('game', name));

test("the base game's text archive and a database built by the game's tools", async () => {
  const arc = await GDDB.openArc(real('Text_EN.arc'));
  assert.equal(arc.entries.length, 11);
  assert.deepEqual([...arc.entries.slice(0, 2).map((e) => e.name)], ['tags_achievements.txt', 'tags_console.txt']);
  assert.equal(arc.entries[10].name, 'credits');

  const arz = real('mod.arz');
  const game = await GDDB.openGame([
    { path: 'resources/Text_EN.arc', file: real('Text_EN.arc') },
    { path: 'database\\mod.arz', file: arz },
  ]);
  assert.equal(game.text('tagShieldB016'), "Bane'Gargoth's Shard");
  assert.equal(game.text('tagBlueprint_WeaponF007'), "Blueprint: Harvest's Defender");
  assert.ok(game.textCount > 10000);
  assert.deepEqual([...game.dbs], ['mod.arz (726 records)']);
  assert.ok(arz.bytesRead < arz.size / 2, `opening read ${arz.bytesRead} of ${arz.size} bytes`);

  const torso = await game.record('Records\\Items\\GearTorso\\GDL_D001_Torso.dbr');
  assert.equal(torso.Class, 'ArmorProtective_Chest');
  assert.equal(torso.templateName, 'database/templates/armor_chest.tpl');
  assert.equal(torso.FileDescription, "Amatok's Chestguard");
  const summon = await game.record('records/creatures/enemies/bios/gdl_ballog_nath_summon.dbr');
  assert.equal(summon.characterLife, '((charLevel*14)^1.42)+25');
});

test("a mod's text archive with CRLF lines", async () => {
  const arc = await GDDB.openArc(real('mod_text_en.arc'));
  const text = GDDB.decodeText(await arc.read(arc.entries[0]));
  assert.match(text, /^#Grim Dawn League Season 1\r\n/);
  const game = await GDDB.openGame([
    { path: 'resources/Text_EN.arc', file: real('mod_text_en.arc') },
    { path: 'database/mod.arz', file: real('mod.arz') },
  ]);
  assert.equal(game.text('tagGDLeagueToken'), 'Grim League Victory Token');
});
