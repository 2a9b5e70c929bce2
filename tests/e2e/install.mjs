// A fake Grim Dawn install for the browser tests, made by the encoders: the
// database and the English text archive, in the folders the game uses.
import path from 'node:path';
import { put } from '../companion/harness.mjs';
import { encodeArz } from '../encoders/arz.mjs';
import { encodeArc } from '../encoders/arc.mjs';

// `records`: path → fields; `texts`: tag → text. Returns the install folder.
export function writeInstall(dir, { records, texts }) {
  put(path.join(dir, 'database', 'database.arz'), encodeArz({ records: Object.entries(records).map(([name, fields]) => ({ name, fields })) }));
  const lines = Object.entries(texts).map(([tag, text]) => `${tag}=${text}`).join('\r\n');
  put(path.join(dir, 'resources', 'Text_EN.arc'), encodeArc({ entries: [{ name: 'tags_items.txt', data: lines }] }));
  return dir;
}

// Item records and texts shared by the tests: a legendary helm, a rare ring
// with affixes, an amulet, a magical sword, and two monsters.
export const GEAR = {
  records: {
    'records/items/helm.dbr': { Class: 'ArmorProtective_Head', itemNameTag: 'tagHelm', itemClassification: 'Legendary', itemLevel: 94,
      levelRequirement: 94, defensiveProtection: 1357, defensiveElementalResistance: 20, itemSetName: 'records/items/set.dbr' },
    'records/items/set.dbr': { setName: 'tagSet' },
    'records/items/ring.dbr': { Class: 'ArmorJewelry_Ring', itemNameTag: 'tagRing', itemClassification: 'Rare', itemLevel: 40, characterStrength: 12 },
    'records/items/amulet.dbr': { Class: 'ArmorJewelry_Amulet', itemNameTag: 'tagAmulet', itemClassification: 'Epic', characterLifeModifier: 6 },
    'records/items/sword.dbr': { Class: 'WeaponMelee_Sword', itemNameTag: 'tagSword', itemClassification: 'Magical', characterBaseAttackSpeedTag: 'tagFast',
      offensivePhysicalMin: 20, offensivePhysicalMax: 31, itemText: 'tagSwordText' },
    'records/affix/tough.dbr': { lootRandomizerName: 'tagTough', defensiveProtectionModifier: 8 },
    'records/affix/fire.dbr': { lootRandomizerName: 'tagOfFire', offensiveFireModifier: 15 },
  },
  texts: {
    tagHelm: "Amatok's Winter Cowl", tagSet: "Amatok's Harbinger", tagRing: 'Band', tagAmulet: 'Ember Heart', tagSword: 'Rusted Blade',
    tagFast: 'Speed: Fast', tagSwordText: 'Still sharp.', tagTough: 'Tough', tagOfFire: 'of Fire',
    tagBossLoghorrean: 'Loghorrean, the Ravager', tagGDX2EnemyEldritchWraith_C01: 'Eldritch Wraith',
  },
};
