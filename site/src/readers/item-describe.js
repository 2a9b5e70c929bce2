// An equipped item described from the game's records: its full name, rarity,
// level, set and the stat lines of each record that grants them. `record`
// looks a record path up (async, null when missing), `text` a text tag.
import { StatText, statLines } from './stat-lines.js';
import { STAT_WORDS } from './stat-words.js';
import { GameText } from './game-text.js';

const lastPart = (path) => String(path || '').split(/[\\/]/).pop();

// Lines that need other records: skills, conversions, races and pets.
async function linkedLines(rec, record, text) {
  const { num, plus, str, val } = StatText;
  const out = [];
  async function skillName(path) {
    const skill = await record(path);
    if (!skill) return lastPart(path);
    const own = text(str(skill.skillDisplayName));
    if (own) return own;
    const buff = str(skill.buffSkillName) ? await record(str(skill.buffSkillName)) : null;
    return (buff && text(str(buff.skillDisplayName))) || lastPart(path);
  }
  for (let i = 1; i <= 4; i++) {
    const mastery = str(rec['augmentMasteryName' + i]);
    if (mastery) out.push(plus(val(rec['augmentMasteryLevel' + i])) + ' to all skills in ' + (await skillName(mastery)));
    const skill = str(rec['augmentSkillName' + i]);
    if (skill) out.push(plus(val(rec['augmentSkillLevel' + i])) + ' to ' + (await skillName(skill)));
  }
  const granted = str(rec.itemSkillName);
  if (granted) {
    const level = val(rec.itemSkillLevel);
    out.push('Grants skill: ' + (await skillName(granted)) + (level > 1 ? ' (level ' + num(level) + ')' : ''));
  }
  for (let i = 1; i <= 3; i++) {
    const modified = str(rec['modifiedSkillName' + i]);
    if (modified) out.push('Modifies ' + (await skillName(modified)));
  }
  // Items carry two conversion pairs: the second's fields end in "2".
  for (const n of ['', '2']) {
    const from = str(rec['conversionInType' + n]);
    const to = str(rec['conversionOutType' + n]);
    if (!(from && to)) continue;
    const dmg = (type) => STAT_WORDS.DMG[type] || type;
    out.push(num(val(rec['conversionPercentage' + n])) + '% ' + dmg(from) + ' Damage converted to ' + dmg(to) + ' Damage');
  }
  if (rec.racialBonusRace !== undefined) {
    const races = [].concat(rec.racialBonusRace)
      .map((r) => text('tag' + r) || text(String(r)) || String(r))
      .filter(Boolean)
      .join(', ');
    if (races) {
      const damage = val(rec.racialBonusPercentDamage);
      if (damage) out.push(plus(damage) + '% Damage to ' + races);
      const defense = val(rec.racialBonusPercentDefense);
      if (defense) out.push(num(defense) + '% Less Damage from ' + races);
    }
  }
  const pet = str(rec.petBonusName);
  if (pet) {
    const lines = statLines(await record(pet));
    if (lines.length) out.push('Bonus to all pets: ' + lines.join(', '));
  }
  return out;
}

// A record's description: a tag's text, else the field cleaned as it stands.
function described(rec, text) {
  const { str } = StatText;
  return rec ? text(str(rec.description)) || GameText.clean(str(rec.description)) : '';
}

// An item record's own name, without affixes ("Aether Crystal").
function ownName(base, text) {
  return text(StatText.str(base.itemNameTag)) || described(base, text);
}

// The name of the item record at `path`; empty when there is none.
export async function itemName(record, text, path) {
  const base = await record(path);
  return base ? ownName(base, text) : '';
}

export async function describeItem(record, text, item) {
  const { str, val, words } = StatText;
  const base = await record(item.base);
  if (!base) return { known: false };
  const named = (rec) => described(rec, text);
  const baseName = ownName(base, text);
  const quality = text(str(base.itemQualityTag)) || text(str(base.itemStyleTag));
  const rarity = str(base.itemClassification);
  const affixes = !str(base.itemSetName) && !/legendary|epic/i.test(rarity);
  // The ascendant affix (the current game's) rolls on any item, sets and
  // legendaries among them.
  const [prefix, suffix, relic, bonus, augment, ascendant] = await Promise.all([
    affixes ? record(item.prefix) : null,
    affixes ? record(item.suffix) : null,
    record(item.relic),
    record(item.relicBonus),
    record(item.augment),
    item.ascendant ? record(item.ascendant) : null,
  ]);
  const affixName = (rec) => (rec ? text(str(rec.lootRandomizerName)) : '');
  const prefixName = affixName(prefix);
  const suffixName = affixName(suffix);

  const sections = [];
  const section = async (rec, title) => {
    if (!rec) return;
    const lines = statLines(rec).concat(await linkedLines(rec, record, text));
    if (lines.length) sections.push({ title, lines });
  };
  await section(base, '');
  await section(prefix, prefixName ? 'Prefix: ' + prefixName : '');
  await section(suffix, suffixName ? 'Suffix: ' + suffixName : '');
  await section(ascendant, 'Ascendant affix' + (affixName(ascendant) ? ': ' + affixName(ascendant) : ''));
  await section(relic, 'Component: ' + named(relic));
  await section(bonus, 'Completion bonus');
  await section(augment, 'Augment: ' + named(augment));

  let speed = '';
  const speedTag = str(base.characterBaseAttackSpeedTag);
  if (/^Weapon/.test(str(base.Class)) && speedTag) {
    speed = (text(speedTag) || words(speedTag.replace(/^CharacterAttackSpeed/, ''))).replace(/^Speed:\s*/, '').trim();
  }
  const set = str(base.itemSetName) ? await record(str(base.itemSetName)) : null;
  const number = (v) => (v === undefined ? null : val(v));
  return {
    known: true,
    sections,
    name: [prefixName, quality, baseName, suffixName].filter(Boolean).join(' ') || lastPart(item.base),
    wiki: baseName,
    speed,
    flavor: text(str(base.itemText)),
    rarity,
    level: number(base.itemLevel),
    req: number(base.levelRequirement),
    cls: str(base.Class),
    bitmap: str(base.bitmap) || str(base.artifactBitmap),
    set: set ? text(str(set.setName)) : '',
    component: named(relic),
    augment: named(augment),
  };
}
