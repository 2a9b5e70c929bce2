// The vocabulary of item tooltips: database field parts to the game's words.
export const STAT_WORDS = (() => {
  const DMG = {
    Physical: 'Physical', Pierce: 'Pierce', Fire: 'Fire', Cold: 'Cold', Lightning: 'Lightning', Poison: 'Acid',
    Life: 'Vitality', Aether: 'Aether', Chaos: 'Chaos', Elemental: 'Elemental', Bleeding: 'Bleeding',
    Disruption: 'Skill Disruption', Total: 'All', TotalDamage: 'All', Manaburn: 'Energy Drain',
    LifeLeech: 'Life Leech', ManaLeech: 'Energy Leech', PercentCurrentLife: 'Current Life', Knockdown: 'Knockdown',
    Stun: 'Stun', Freeze: 'Freeze', Petrify: 'Petrify', Trap: 'Entrapment', Confusion: 'Confusion', Fear: 'Fear',
    Sleep: 'Sleep', Convert: 'Mind Control', Fumble: "Reduced Target's Attack Accuracy",
    ProjectileFumble: "Reduced Target's Projectile Accuracy", Taunt: 'Taunt', SlowAttackSpeed: 'Attack Speed Slow',
    RunSpeed: 'Slow',
  };
  const DOT = {
    Physical: 'Internal Trauma', Fire: 'Burn', Cold: 'Frostburn', Lightning: 'Electrocute', Poison: 'Poison',
    Life: 'Vitality Decay', Bleeding: 'Bleeding', Aether: 'Aether Decay', Chaos: 'Chaos Decay',
  };
  const CC = new Set(['Stun', 'Freeze', 'Petrify', 'Trap', 'Confusion', 'Fear', 'Sleep', 'Convert', 'Knockdown']);
  const PCTFX = new Set(['Fumble', 'ProjectileFumble', 'SlowAttackSpeed', 'RunSpeed', 'TotalSpeed']);
  // [label, unit]
  const CHAR = {
    Strength: ['Physique'], Dexterity: ['Cunning'], Intelligence: ['Spirit'], Life: ['Health'], Mana: ['Energy'],
    OffensiveAbility: ['Offensive Ability'], DefensiveAbility: ['Defensive Ability'],
    LifeRegen: ['Health Regenerated per Second'], ManaRegen: ['Energy Regenerated per Second'],
    AttackSpeed: ['Attack Speed'], SpellCastSpeed: ['Casting Speed'], RunSpeed: ['Movement Speed'],
    TotalSpeed: ['Total Speed'], DodgePercent: ['Chance to Avoid Melee Attacks', '%'],
    DeflectProjectile: ['Chance to Avoid Projectiles', '%'], IncreasedExperience: ['Experience Gained', '%'],
    EnergyAbsorptionPercent: ['Energy Absorbed from Enemy Spells', '%'], Constitution: ['Constitution'],
  };

  // Fields that describe the item rather than grant a stat (names compared case-sensitively).
  const META_NAMES = new Set(['Class', 'templateName', 'FileDescription', 'bitmap', 'artifactBitmap', 'itemNameTag',
    'itemQualityTag', 'itemStyleTag', 'itemClassification', 'itemLevel', 'levelRequirement', 'description', 'itemText',
    'itemSetName', 'lootRandomizerName', 'dropSound', 'dropSound3D', 'dropSoundWater', 'maxStackSize', 'actorHeight',
    'actorRadius', 'scale', 'castsShadows', 'mesh', 'baseTexture', 'bumpTexture', 'glowTexture', 'specTexture', 'shader',
    'hidePrefixName', 'hideSuffixName', 'quest', 'marketAdjustmentPercent', 'numRelicSlots', 'attributeScalePercent',
    'itemSkillAutoController', 'itemSkillLevel', 'petBonusName', 'conversionOutType', 'characterBaseAttackSpeed',
    'characterBaseAttackSpeedTag', 'offensiveGlobalChance', 'randomizerName', 'lootRandomizerJitter',
    'completedRelicLevel']);
  const META_PATTERN = new RegExp('^(itemCost|cannotPickUp|conversionPercentage|racialBonusPercent|relicBonus)' +
    '|(Requirement|Equation|Jitter|XOR)$|^augment(Skill|Mastery)Level\\d+$|Sound|Fx|Effect');
  const isMeta = (name) => META_NAMES.has(name) || META_PATTERN.test(name);

  return { DMG, DOT, CC, PCTFX, CHAR, isMeta };
})();
