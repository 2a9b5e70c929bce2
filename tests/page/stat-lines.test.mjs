// Item descriptions: the stat lines of one record (a table of cases, one per
// family and format rule), whole items described from databases built by the
// encoders, and the item records of a database built by the game's tools.
import test from 'node:test';
import assert from 'node:assert/strict';
import { fixture } from './page-modules.mjs';
import { GDDB } from '../../site/src/readers/db.js';
import { bytesFile, diskFile } from './file-object.mjs';
import { encodeArz, float } from '../encoders/arz.mjs';
import { encodeArc } from '../encoders/arc.mjs';


const CASES = [
  // fixed first lines
  [{ defensiveProtection: 120 }, ['120 Armor']],
  [{ defensiveBlock: 450, defensiveBlockChance: 28, blockRecoveryTime: float(0.8) }, ['28% Chance to Block 450 Damage', '0.8 Second Shield Recovery']],
  [{ defensiveBlockChance: 5 }, ['+5% Shield Block Chance']],
  // damage ranges, chances and crowd control (rule b)
  [{ offensiveFireMin: 10, offensiveFireMax: 15 }, ['10-15 Fire Damage']],
  [{ offensiveFireMax: 15, offensiveFireMin: 15 }, ['15 Fire Damage']],
  [{ offensiveStunMin: 1, offensiveStunChance: 20 }, ['20% Chance of 1 Second Stun']],
  [{ offensiveStunMin: 1, offensiveStunChance: 100 }, ['1 Second Stun']],
  [{ offensiveFumbleMin: 15, offensiveFumbleDurationMin: 3, offensiveFumbleDurationMax: 4 }, ["15% Reduced Target's Attack Accuracy for 3 Seconds"]],
  [{ offensivePercentCurrentLifeMin: 8, offensivePercentCurrentLifeChance: 25 }, ["25% Chance of 8% Reduction to Enemy's Health"]],
  [{ offensiveFreezeChance: 12 }, ['12% Chance of Freeze']],
  [{ offensivePhysicalModifier: 12, offensiveTotalDamageModifier: 12, retaliationFireModifier: 12 },
    ['+12% Physical Damage', '+12% to All Damage', '+12% Fire Retaliation']],
  [{ offensiveCritDamageModifier: 7, offensiveLifeModifier: 5, offensiveLifeModifierChance: 30 }, ['+7% Crit Damage', '30% Chance of +5% Vitality Damage']],
  [{ offensiveStunDurationModifier: 20, retaliationPierceMin: 40, retaliationPierceMax: 60 }, ['+20% Stun Duration', '40-60 Pierce Damage Retaliation']],
  // damage over time (rule a)
  [{ offensiveSlowFireMin: 5, offensiveSlowFireDurationMin: 3 }, ['15 Burn Damage over 3 Seconds']],
  [{ offensiveSlowColdDurationMin: 2, offensiveSlowColdMin: 10, offensiveSlowColdMax: 20, offensiveSlowColdChance: 40 }, ['40% Chance of 20-40 Frostburn Damage over 2 Seconds']],
  [{ offensiveSlowBleedingModifier: 30, offensiveSlowBleedingDurationModifier: 50 }, ['+30% Bleeding Damage', '+50% Bleeding Duration']],
  [{ offensiveSlowRunSpeedMin: 30, offensiveSlowRunSpeedDurationMin: 2 }, ['60 Run Speed over 2 Seconds']],
  // resistances and defences (rule c)
  [{ defensivePoison: 10, defensiveStun: 15, defensiveFireMaxResist: 3 }, ['+10% Acid Resistance', '15% Reduced Stun Duration', '+3% Maximum Fire Resistance']],
  [{ defensiveProtectionModifier: 8, defensiveBlockModifier: 20, defensiveBlockChanceModifier: 5, defensiveAbsorptionModifier: 4 },
    ['+8% Armor', '+20% Shield Block Amount', '+5% Shield Block Chance', '+4% Armor Absorption']],
  [{ defensiveTotalSpeedResistance: 25, defensiveReflect: 10, defensiveDisruption: 30 }, ['25% Slow Resistance', '10% Damage Reflected', '30% Reduced Skill Disruption Duration']],
  [{ defensiveBleedingDuration: -20, defensiveElementalResistance: 15 }, ['Bleeding Duration: -20', '+15% Elemental Resistance']],
  // character bonuses (rule d)
  [{ characterStrength: 10, characterLifeModifier: 5, characterAttackSpeed: 8 }, ['+10 Physique', '+5% Health', '+8% Attack Speed']],
  [{ characterLifeRegenModifier: 15, characterManaRegen: float(1.5), characterDodgePercent: 3, characterGlowRadius: 2 },
    ['+15% Health Regeneration', '+1.5 Energy Regenerated per Second', '+3% Chance to Avoid Melee Attacks', '+2 Glow Radius']],
  // named bonuses and the rest (rules e, f)
  [{ skillCooldownReduction: 12, skillManaCostReduction: 10, augmentAllLevel: 2 }, ['-12% Skill Cooldown Reduction', '-10% Skill Energy Cost', '+2 to all Skills']],
  [{ petAttackSpeedModifier: 6, racialSomething: 3, weaponSomething: 9 }, ['Pet Attack Speed Modifier: 6', 'Racial Something: 3']],
  // number formats
  [{ characterLife: float(1234.56), characterMana: float(2.04), characterDexterity: -3 }, ['+1,234.6 Health', '+2 Energy', '-3 Cunning']],
  [{ offensiveFireMin: [float(7.25), float(9)] }, ['7.3 Fire Damage']],
  // no line: zero, meta, texts, empty lists
  [{ characterStrength: 0, itemLevel: 60, levelRequirement: 50, dropSound: 1, offensiveFireEquation: 2, castSoundFx: 5, augmentSkillLevel1: 2, skillName: 'x', characterLife: [] }, []],
];

const recordOf = (fields) => GDDB.openGame([{ path: 'database/x.arz', file: bytesFile('x.arz', encodeArz({ records: [{ name: 'r.dbr', fields }] })) }])
  .then((g) => g.record('r.dbr'));

test('stat lines of one record, family by family and format by format', async () => {
  for (const [fields, want] of CASES) assert.deepEqual([...GDDB.statLines(await recordOf(fields), () => '')], want, JSON.stringify(fields));
  assert.deepEqual([...GDDB.statLines(null)], []);
});

// A small install: items with affixes, a set, a relic, an augment and linked records.
const TEXT = {
  tagSword: 'Rusted Blade', tagShield: 'Wall', tagLegend: "Amatok's Cowl", tagSet: "Amatok's Harbinger", tagTough: 'Tough',
  tagOfFire: 'of Fire', tagQual: 'Fine', tagRelic: 'Ravager\'s Eye', tagAug: 'Seal of Might', tagSkill: 'Blitz', tagBuff: 'Winter\'s Veil',
  tagFlavor: '{^y}An old blade.', tagSpeed: 'Speed: Fast', Beast: 'Beasts', tagHuman: 'Humans', tagMastery: 'Soldier', tagAscendant: 'Empyrean',
};
const RECORDS = {
  'records/items/sword.dbr': { Class: 'WeaponMelee_Sword', itemNameTag: 'tagSword', itemQualityTag: 'tagQual', itemClassification: 'Rare',
    itemLevel: 30, levelRequirement: 25, itemText: 'tagFlavor', characterBaseAttackSpeedTag: 'tagSpeed', offensivePhysicalMin: 20, offensivePhysicalMax: 30,
    itemSkillName: 'records/skills/buffed.dbr', itemSkillLevel: 3, conversionInType: 'Physical', conversionOutType: 'Fire', conversionPercentage: 50,
    conversionInType2: 'Cold', conversionOutType2: 'Aether', conversionPercentage2: 25 },
  'records/items/shield.dbr': { Class: 'WeaponArmor_Shield', description: 'tagShield', itemClassification: 'Magical', characterBaseAttackSpeedTag: 'CharacterAttackSpeedVerySlow',
    racialBonusRace: ['Beast', 'Human'], racialBonusPercentDamage: 10, racialBonusPercentDefense: 5, petBonusName: 'records/items/pets.dbr' },
  'records/items/legend.dbr': { Class: 'ArmorProtective_Head', itemNameTag: 'tagLegend', itemClassification: 'Legendary', itemSetName: 'records/sets/set.dbr',
    defensiveProtection: 500, augmentMasteryName1: 'records/skills/mastery.dbr', augmentMasteryLevel1: 2, augmentSkillName2: 'records/skills/gone.dbr', augmentSkillLevel2: 1,
    modifiedSkillName1: 'records/skills/skill.dbr' },
  'records/items/plain.dbr': { Class: 'ArmorJewelry_Ring', description: '^wPlain Ring' },
  'records/sets/set.dbr': { setName: 'tagSet' },
  'records/affix/tough.dbr': { lootRandomizerName: 'tagTough', defensiveProtectionModifier: 10 },
  'records/affix/fire.dbr': { lootRandomizerName: 'tagOfFire', offensiveFireModifier: 15 },
  'records/affix/ascendant.dbr': { lootRandomizerName: 'tagAscendant', offensiveColdModifier: 20 },
  'records/relic.dbr': { description: 'tagRelic', characterStrength: 8 },
  'records/bonus.dbr': { characterLife: 100 },
  'records/aug.dbr': { description: 'tagAug', defensiveFire: 12 },
  'records/items/pets.dbr': { characterLifeModifier: 10, offensiveTotalDamageModifier: 5 },
  'records/skills/skill.dbr': { skillDisplayName: 'tagSkill' },
  'records/skills/buffed.dbr': { buffSkillName: 'records/skills/buff.dbr' },
  'records/skills/buff.dbr': { skillDisplayName: 'tagBuff' },
  'records/skills/mastery.dbr': { skillDisplayName: 'tagMastery' },
};

async function smallGame() {
  const db = encodeArz({ records: Object.entries(RECORDS).map(([name, fields]) => ({ name, fields })) });
  const text = Object.entries(TEXT).map(([k, v]) => `${k}=${v}`).join('\n');
  return GDDB.openGame([
    { path: 'database/database.arz', file: bytesFile('database.arz', db) },
    { path: 'resources/Text_EN.arc', file: bytesFile('Text_EN.arc', encodeArc({ entries: [{ name: 'tags.txt', data: text }] })) },
  ]);
}

test('a rare item: affix names around quality and base, one section per record, speed and flavour', async () => {
  const game = await smallGame();
  const d = await game.describe({ base: 'Records\\Items\\Sword.dbr', prefix: 'records/affix/tough.dbr', suffix: 'records/affix/fire.dbr',
    relic: 'records/relic.dbr', relicBonus: 'records/bonus.dbr', augment: 'records/aug.dbr', modifier: 'x', transmute: '' });
  assert.deepEqual(JSON.parse(JSON.stringify(d)), {
    known: true,
    sections: [
      { title: '', lines: ['20-30 Physical Damage', "Grants skill: Winter's Veil (level 3)", '50% Physical Damage converted to Fire Damage',
        '25% Cold Damage converted to Aether Damage'] },
      { title: 'Prefix: Tough', lines: ['+10% Armor'] },
      { title: 'Suffix: of Fire', lines: ['+15% Fire Damage'] },
      { title: "Component: Ravager's Eye", lines: ['+8 Physique'] },
      { title: 'Completion bonus', lines: ['+100 Health'] },
      { title: 'Augment: Seal of Might', lines: ['+12% Fire Resistance'] },
    ],
    name: 'Tough Fine Rusted Blade of Fire', wiki: 'Rusted Blade', speed: 'Fast', flavor: 'An old blade.', rarity: 'Rare',
    level: 30, req: 25, cls: 'WeaponMelee_Sword', bitmap: '', set: '', component: "Ravager's Eye", augment: 'Seal of Might',
  });
});

test('legendary and set items ignore affixes; linked lines name skills, races and pets', async () => {
  const game = await smallGame();
  const legend = await game.describe({ base: 'records/items/legend.dbr', prefix: 'records/affix/tough.dbr', suffix: 'records/affix/fire.dbr',
    ascendant: 'records/affix/ascendant.dbr' });
  assert.equal(legend.name, "Amatok's Cowl");
  assert.equal(legend.set, "Amatok's Harbinger");
  // The ascendant affix rolls on legendaries too: its lines show like any affix's.
  assert.deepEqual(JSON.parse(JSON.stringify(legend.sections)), [{ title: '', lines: ['500 Armor', '+2 to all skills in Soldier', '+1 to gone.dbr', 'Modifies Blitz'] },
    { title: 'Ascendant affix: Empyrean', lines: ['+20% Cold Damage'] }]);

  const shield = await game.describe({ base: 'records/items/shield.dbr' });
  assert.equal(shield.name, 'Wall');
  assert.equal(shield.speed, 'Very Slow');
  assert.deepEqual([...shield.sections[0].lines], ['+10% Damage to Beasts, Humans', '5% Less Damage from Beasts, Humans',
    'Bonus to all pets: +10% Health, +5% to All Damage']);

  const plain = await game.describe({ base: 'records/items/plain.dbr', prefix: 'records/affix/none.dbr' });
  assert.equal(plain.name, 'Plain Ring');
  assert.deepEqual([...plain.sections], []);
  assert.equal(plain.level, null);
  assert.deepEqual({ ...(await game.describe({ base: 'records/items/missing.dbr' })) }, { known: false });
});

test("items of a database built by the game's tools", async () => {
  const real = (name) => diskFile(fixture('game', name));
  const game = await GDDB.openGame([
    { path: 'database/mod.arz', file: real('mod.arz') },
    { path: 'resources/Text_EN.arc', file: real('Text_EN.arc') },
    { path: 'gdx1/resources/Text_EN.arc', file: real('mod_text_en.arc') },
  ]);
  const chest = await game.describe({ base: 'records/items/geartorso/gdl_d001_torso.dbr' });
  assert.equal(chest.name, "Amatok's Chestguard");
  assert.equal(chest.rarity, 'Legendary');
  assert.equal(chest.set, "Amatok's Harbinger");
  assert.equal(chest.level, 94);
  assert.deepEqual([...chest.sections[0].lines.slice(0, 4)], ['1,552 Armor', '+70 Defensive Ability', '+5 Energy Regenerated per Second', '+25% Bleeding Resistance']);
  const shield = await game.describe({ base: 'records/items/gearweapons/shields/gdl_d001_shield.dbr' });
  assert.equal(shield.speed, 'Average');
  assert.deepEqual([...shield.sections[0].lines.slice(0, 2)], ['30% Chance to Block 1,000 Damage', '1 Second Shield Recovery']);
  assert.ok(shield.sections[0].lines.includes("Grants skill: Winter's Dawn"));
});
