// The tooltip lines of one database record, in the game's own words. Pure:
// a record (field name → value or list of values) in, texts out; the lines
// need no game text (callers may pass the text lookup all the same).
import { STAT_WORDS } from './stat-words.js';

// Number formats and the value of a field as a number.
export const StatText = {
  // The first of a list, a number as it is, anything else 0.
  val(v) {
    const x = Array.isArray(v) ? v[0] : v;
    return typeof x === 'number' && Number.isFinite(x) ? x : 0;
  },
  // One decimal at most; grouped the locale's way from 1000 on.
  num(x) {
    const r = Math.round(x * 10) / 10 || 0;
    return Math.abs(r) >= 1000 ? r.toLocaleString(undefined, { maximumFractionDigits: 1 }) : String(r);
  },
  plus(x) {
    return (x > 0 ? '+' : '') + StatText.num(x);
  },
  // "OffensiveAbility" → "Offensive Ability".
  words(s) {
    const w = String(s).replace(/([a-z])([A-Z])/g, '$1 $2');
    return w.charAt(0).toUpperCase() + w.slice(1);
  },
  // A string field's text (the first of a list).
  str(v) {
    const x = Array.isArray(v) ? v[0] : v;
    return typeof x === 'string' ? x : '';
  },
};

// Name patterns; T is the shortest run of word characters that leaves exactly a suffix.
const STAT_RULES = {
  slow: /^(offensive|retaliation)Slow(\w+?)(Min|Max|DurationMin|DurationMax|Modifier|DurationModifier|Chance|ModifierChance)$/,
  damage: /^(offensive|retaliation)(\w+?)(Min|Max|Modifier|Chance|ModifierChance|DurationMin|DurationModifier)$/,
  defense: /^defensive(\w+?)(MaxResist|Modifier|Duration|DurationChance)?$/,
  bonus: /^character(\w+?)(Modifier)?$/,
  other: /^(offensive|defensive|retaliation|character|skill|pet|racial)/,
};

export function statLines(rec) {
  if (!rec) return [];
  const { DMG, DOT, CC, PCTFX, CHAR, isMeta } = STAT_WORDS;
  const { num, plus, words } = StatText;
  const used = new Set();
  const v = (k) => StatText.val(rec[k]);
  const mark = (...keys) => keys.forEach((k) => used.add(k));
  // "n% Chance of s" for a chance between 0 and 100, else s alone.
  const chance = (k, s) => {
    mark(k);
    const c = v(k);
    return c && c < 100 ? num(c) + '% Chance of ' + s : s;
  };
  const out = [];

  if (v('defensiveProtection')) out.push(num(v('defensiveProtection')) + ' Armor');
  if (v('defensiveBlock')) {
    out.push(num(v('defensiveBlockChance')) + '% Chance to Block ' + num(v('defensiveBlock')) + ' Damage');
    mark('defensiveBlock', 'defensiveBlockChance');
  }
  if (v('blockRecoveryTime')) out.push(num(v('blockRecoveryTime')) + ' Second Shield Recovery');
  mark('defensiveProtection', 'blockRecoveryTime');

  for (const [name, raw] of Object.entries(rec)) {
    // Texts are links to other records (skills, races, pets), never a stat of their own.
    if (used.has(name) || isMeta(name) || typeof (Array.isArray(raw) ? raw[0] : raw) === 'string') continue;
    const value = StatText.val(raw);
    if (!value) continue;
    const line = slowLine(name, value) ?? damageLine(name, value) ?? defenseLine(name, value) ?? bonusLine(name, value) ?? otherLine(name, value);
    if (line) out.push(line);
  }
  return out;

  // Each rule gives a line, '' (the rule fits, no line) or undefined (it doesn't fit).
  function slowLine(name, value) {
    const m = STAT_RULES.slow.exec(name);
    if (!m) return undefined;
    const [, kind, T, suffix] = m;
    const N = DOT[T] || words(T);
    const D = DOT[T] ? ' Damage' : '';
    const R = kind === 'retaliation' ? ' Retaliation' : '';
    const P = kind + 'Slow' + T;
    if (suffix === 'Min' || suffix === 'DurationMin') {
      mark(P + 'Min', P + 'Max', P + 'DurationMin', P + 'DurationMax');
      const per = v(P + 'Min');
      if (!per) return '';
      const dur = v(P + 'DurationMin');
      const tot = per * (dur || 1);
      const totMax = v(P + 'Max') > per ? v(P + 'Max') * (dur || 1) : 0;
      return chance(P + 'Chance', num(tot) + (totMax ? '-' + num(totMax) : '') + ' ' + N + D +
        (dur ? ' over ' + num(dur) + ' Seconds' : '') + R);
    }
    if (suffix === 'Modifier') return chance(P + 'ModifierChance', plus(value) + '% ' + N + D + R);
    if (suffix === 'DurationModifier') return plus(value) + '% ' + N + ' Duration';
    return '';
  }

  function damageLine(name, value) {
    const m = STAT_RULES.damage.exec(name);
    if (!m) return undefined;
    const [, kind, T, suffix] = m;
    const N = DMG[T] || words(T);
    const R = kind === 'retaliation' ? ' Retaliation' : '';
    const P = kind + T;
    if (suffix === 'Min' || suffix === 'Max') {
      mark(P + 'Min', P + 'Max');
      const lo = v(P + 'Min');
      const hi = v(P + 'Max');
      const range = num(lo) + (hi > lo ? '-' + num(hi) : '');
      if (CC.has(T)) return chance(P + 'Chance', range + ' Second ' + N + R);
      if (PCTFX.has(T)) {
        mark(P + 'DurationMin', P + 'DurationMax');
        const dur = v(P + 'DurationMin');
        return chance(P + 'Chance', num(lo) + '% ' + N + (dur ? ' for ' + num(dur) + ' Seconds' : '') + R);
      }
      if (T === 'PercentCurrentLife') return chance(P + 'Chance', num(lo) + "% Reduction to Enemy's Health" + R);
      return chance(P + 'Chance', range + ' ' + N + ' Damage' + R);
    }
    if (suffix === 'Modifier') {
      let X;
      if (T === 'Total' || T === 'TotalDamage') X = 'to All Damage';
      else if (kind === 'retaliation') X = N + R;
      else X = /Damage$/.test(N) ? N : N + ' Damage';
      return chance(P + 'ModifierChance', plus(value) + '% ' + X);
    }
    if (suffix === 'DurationModifier') return plus(value) + '% ' + N + ' Duration';
    if (suffix === 'Chance' && !v(P + 'Min')) return num(value) + '% Chance of ' + N + R;
    return '';
  }

  function defenseLine(name, value) {
    const m = STAT_RULES.defense.exec(name);
    if (!m) return undefined;
    const [, T, suffix] = m;
    const N = DMG[T] || words(T);
    const RN = N.replace(/ ?Resistance$/, '');
    if (T === 'Protection' && suffix === 'Modifier') return plus(value) + '% Armor';
    if (T === 'BlockAmount' || T === 'Block') return plus(value) + '% Shield Block Amount';
    if (T === 'BlockChance') return plus(value) + '% Shield Block Chance';
    if (T === 'Absorption') return plus(value) + '% Armor Absorption';
    if (T === 'TotalSpeedResistance') return num(value) + '% Slow Resistance';
    if (T === 'Reflect') return num(value) + '% Damage Reflected';
    if (suffix === 'MaxResist') return plus(value) + '% Maximum ' + RN + ' Resistance';
    if (!suffix || suffix === 'Modifier') {
      if (CC.has(T) || T === 'Disruption') return num(value) + '% Reduced ' + N + ' Duration';
      return plus(value) + '% ' + RN + ' Resistance';
    }
    return words(name.slice('defensive'.length)) + ': ' + num(value);
  }

  function bonusLine(name, value) {
    const m = STAT_RULES.bonus.exec(name);
    if (!m) return undefined;
    const [, B, suffix] = m;
    const pct = !!suffix || /Speed$/.test(B) || (CHAR[B] && CHAR[B][1] === '%');
    let label = (CHAR[B] && CHAR[B][0]) || words(B);
    if (suffix && B === 'LifeRegen') label = 'Health Regeneration';
    if (suffix && B === 'ManaRegen') label = 'Energy Regeneration';
    return plus(value) + (pct ? '%' : '') + ' ' + label;
  }

  function otherLine(name, value) {
    if (name === 'skillCooldownReduction') return '-' + num(value) + '% Skill Cooldown Reduction';
    if (name === 'skillManaCostReduction') return '-' + num(value) + '% Skill Energy Cost';
    if (name === 'augmentAllLevel') return plus(value) + ' to all Skills';
    return STAT_RULES.other.test(name) ? words(name) + ': ' + num(value) : '';
  }
}
