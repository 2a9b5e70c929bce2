// Builds character files (player.gdc) from readable descriptions, scrambled
// the way the game writes them. Every field has a default.
//
// Low level: the header fields and the blocks, each a record of its fields:
//   encodeSave({ name: 'Ann', level: 12, seed: 7,
//                blocks: { 1: { lastDifficulty: 2 }, 16: { deaths: 1 }, 17: { lists: [...] } } })
// Header fields and defaults: seed (0x2a17c3d1; 0 writes the file unscrambled),
// magic, headerVersion 2, name 'Tester', male 1, tag '', level 1, hardcore
// true, expansionByte 3, checksum 0, dataVersion 8, charId (16 zero bytes).
// `blocks` as an object writes those blocks in id order; as an array it writes
// them in the order given ({ id, ...fields } each, or a bare id for defaults).
// A block's fields are named as the reader's records name them.
//
// High level: leave out `blocks` and describe the character; the blocks of a
// real save (1-8, 17, 16 and an unknown block 10) are made from it:
//   encodeSave({ name: 'Ann', hardcore: true, level: 12, deaths: 0,
//                shrines: { normal: [1515, 7546] }, found: { elite: [673] },
//                masteries: ['06', '08'], killedBy: 'tagHeroGhostH05' })
// Its fields: shrines and found (shrine keys per difficulty; found lists also
// hold the restored ones), layout ('A'-'D', default 'D') and encoding ('bytes'
// or 'words') of the shrine lists, masteries (ids or { id, level }; they also
// make the class tag), skills, deaths, killedBy (the last attacker on the last
// difficulty), lastDifficulty (the raw byte), level, iron, experience,
// devotion (unlocked points, default the restored count up to 55), playTime,
// equipment (12 items) and weapons (two pairs); an item is a record of its
// fields or just its base record path. `patch: { 1: { lastDifficulty: 66 } }`
// overrides fields of those blocks (or adds a block).
//
// Any block may carry `tail` (decoded bytes written after its fields),
// `length` (the length word to write instead of the true one), `endWord`, or
// `body`: a list of [kind, value] pairs written instead of its fields, kind
// being int, byte, float, str, wstr, uid, next or bytes.
import { scrambleWriter } from './scramble.mjs';
import { loadModules } from '../page/page-modules.mjs';

export const MAGIC = 0x58434447;
export const DIFF_KEYS = ['normal', 'elite', 'ultimate'];

// Where each difficulty's restored and found list sit among the six lists.
export const LIST_LAYOUTS = {
  A: { restored: [0, 1, 2], found: [3, 4, 5] },
  B: { restored: [3, 4, 5], found: [0, 1, 2] },
  C: { restored: [1, 3, 5], found: [0, 2, 4] },
  D: { restored: [0, 2, 4], found: [1, 3, 5] },
};

// The catalogue's identifier table: shrine key to 32 hex digits.
const { SHRINE_UID: shrineUids } = await loadModules(['tracker/catalogue.js']);
export function shrineUid(key) {
  const hex = shrineUids[key];
  if (!hex) throw new Error('no shrine ' + key);
  return hex;
}

// A 16-byte id from bytes, 32 hex digits (file order) or a shrine key; the
// "words" encoding stores each 4-byte group reversed.
export function uidBytes(u, encoding = 'bytes') {
  let b;
  if (typeof u === 'number') u = shrineUid(u);
  if (typeof u === 'string') {
    b = new Uint8Array(16);
    for (let i = 0; i < 16; i++) b[i] = parseInt(u.slice(2 * i, 2 * i + 2), 16);
  } else {
    b = Uint8Array.from(u);
  }
  if (encoding === 'words') {
    const o = new Uint8Array(16);
    for (let i = 0; i < 16; i++) o[i] = b[(i & ~3) + 3 - (i & 3)];
    b = o;
  }
  return b;
}

const EMPTY_UID = new Uint8Array(16);

export function item(fields = {}) {
  if (typeof fields === 'string') fields = { base: fields };
  return {
    base: '', prefix: '', suffix: '', modifier: '', transmute: '', seed: 0,
    relic: '', relicBonus: '', relicSeed: 0, augment: '', augmentLevel: 0, augmentSeed: 0,
    ascendant: '', ascendantUnused: '', relicLevel: 0, extra: [0, 0, 0, 0], stack: 1,
    seedRerolls: 0, affixRerolls: 0, attached: 0, ...fields,
  };
}

// The container version from which the game writes the current item record
// and closes each stash tab with its symbol and name (game version 1.3).
export const CURRENT = 11;

// The record every item shares. In the current layout, after the augment's
// level and seed: the ascendant affix, a second text the game writes and
// never reads back, the relic level, the stack count, the seed rerolls and
// the affix rerolls. Older containers: the relic level, `extraWords` more
// words (0 or 4 were written), the stack count.
export function writeItem(w, it, version, extraWords = 0) {
  it = item(it);
  w.str(it.base).str(it.prefix).str(it.suffix).str(it.modifier).str(it.transmute);
  w.int(it.seed).str(it.relic).str(it.relicBonus).int(it.relicSeed).str(it.augment);
  w.int(it.augmentLevel).int(it.augmentSeed);
  if (version >= CURRENT) {
    w.str(it.ascendant).str(it.ascendantUnused).int(it.relicLevel).int(it.stack);
    w.int(it.seedRerolls).int(it.affixRerolls);
    return;
  }
  w.int(it.relicLevel);
  for (let i = 0; i < extraWords; i++) w.int(it.extra[i] ?? 0);
  w.int(it.stack);
}

function writeEquipped(w, it, version, extraWords) {
  writeItem(w, it, version, extraWords);
  w.byte(item(it).attached);
}

// Bags place items by whole cells after a flag byte; stash tabs (personal
// and shared) by float coordinates after their size, and in the current
// layout end with four words (two unused, the symbol and its colour) and
// the tab's name.
export const BAG = {
  head(w, c) { w.byte(c.flag ?? 0); },
  place(w, it) { w.int(it.x ?? 0).int(it.y ?? 0); },
  tail() {},
};
export const PAGE = {
  head(w, c) { w.int(c.width ?? 10).int(c.height ?? 18); },
  place(w, it) { w.float(it.x ?? 0).float(it.y ?? 0); },
  tail(w, c, version) {
    if (version < CURRENT) return;
    w.int(0).int(0).int(c.symbol ?? 0).int(c.symbolColour ?? 0).wstr(c.name ?? '');
  },
};

// A bag or stash tab: a nested block, written in the layout of its
// container's `version`. `items` may hold `count` to write another item
// count; `tail` adds decoded bytes at its end.
export function writeContainer(w, c = {}, kind, version, extraWords = 0) {
  w.int(c.id ?? 0).framed(() => {
    const items = c.items ?? [];
    kind.head(w, c);
    w.int(c.count ?? items.length);
    for (const it of items) {
      writeItem(w, it, version, c.extraWords ?? extraWords);
      kind.place(w, it);
    }
    kind.tail(w, c, version);
    if (c.tail) w.bytes(c.tail);
  }, c.length);
  w.next(c.endWord ?? 0);
}

function writeUids(w, list, encoding) {
  w.int(list.length);
  for (const u of list) w.bytes(uidBytes(u, encoding));
}

const BLOCK_WRITERS = {
  1(w, b) {
    w.int(b.version ?? 5).byte(b.isInMainQuest ?? 1).byte(b.hasBeenInGame ?? 1);
    w.byte(b.lastDifficulty ?? 0).byte(b.greatestDifficulty ?? 0).int(b.iron ?? 0);
    w.byte(b.greatestCrucible ?? 0).int(b.tributes ?? 0);
  },
  2(w, b) {
    w.int(b.version ?? 8).int(b.level ?? 1).int(b.experience ?? 0);
    w.int(b.attributePoints ?? 0).int(b.skillPoints ?? 0);
    w.int(b.devotionPoints ?? 0).int(b.totalDevotion ?? 0);
    w.float(b.physique ?? 50).float(b.cunning ?? 50).float(b.spirit ?? 50);
    w.float(b.health ?? 300).float(b.energy ?? 250);
  },
  3(w, b) {
    const version = b.version ?? 4;
    w.int(version).byte(b.hasInventory ?? 1);
    if (!(b.hasInventory ?? 1)) return;
    const extra = b.extraWords ?? 0;
    const sacks = b.sacks ?? [{}];
    w.int(b.sackCount ?? sacks.length).int(b.focusedSack ?? 0).int(b.selectedSack ?? 0);
    for (const s of sacks) writeContainer(w, s, BAG, version, extra);
    w.byte(b.useAlt ? 1 : 0);
    const equipment = b.equipment ?? [];
    for (let i = 0; i < 12; i++) writeEquipped(w, equipment[i] ?? {}, version, extra);
    const weapons = b.weapons ?? [];
    for (let s = 0; s < 2; s++) {
      w.byte(0);
      writeEquipped(w, weapons[s]?.[0] ?? {}, version, extra);
      writeEquipped(w, weapons[s]?.[1] ?? {}, version, extra);
    }
  },
  4(w, b) {
    const version = b.version ?? 6;
    w.int(version);
    if (version < 6) return;
    const pages = b.pages ?? [{}];
    w.int(b.pageCount ?? pages.length);
    for (const p of pages) writeContainer(w, p, PAGE, version);
  },
  5(w, b) {
    BLOCK_WRITERS[6](w, b);
    for (const u of b.current ?? [EMPTY_UID, EMPTY_UID, EMPTY_UID]) w.bytes(uidBytes(u));
  },
  6(w, b) {
    w.int(b.version ?? 1);
    const lists = b.lists ?? [];
    for (let d = 0; d < 3; d++) writeUids(w, lists[d] ?? []);
  },
  7(w, b) { BLOCK_WRITERS[6](w, b); },
  8(w, b) {
    const version = b.version ?? 5;
    const list = b.list ?? [];
    w.int(version).int(b.count ?? list.length);
    for (const s of list) {
      w.str(s.name).int(s.level ?? 1).byte(s.enabled ?? 1).int(s.devotionLevel ?? 0);
      w.int(s.devotionExp ?? 0).int(s.sublevel ?? 0).byte(s.active ?? 0).byte(s.transition ?? 0);
      if (version >= 8) w.byte(0);
      w.str(s.autoCastSkill ?? '').str(s.autoCastController ?? '');
    }
    w.int(b.masteriesAllowed ?? 2);
  },
  16(w, b) {
    const version = b.version ?? 11;
    w.int(version).int(b.playTime ?? 0).int(b.deaths ?? 0);
    for (const k of ['kills', 'xpFromKills', 'healthPotions', 'energyPotions', 'maxLevel',
      'hitsReceived', 'hitsInflicted', 'critsInflicted', 'critsReceived']) w.int(b[k] ?? 0);
    w.float(b.greatestDamageDone ?? 0);
    for (let d = 0; d < 3; d++) {
      const e = b.perDifficulty?.[d] ?? {};
      w.str(e.greatestMonster ?? '').int(e.greatestMonsterLevel ?? 0).int(e.greatestMonsterLife ?? 0);
      w.str(e.lastMonsterHit ?? '').str(e.lastMonsterHitBy ?? '');
    }
    w.int(b.championKills ?? 0).float(0).float(0).float(b.greatestDamageReceived ?? 0);
    for (const k of ['heroKills', 'itemsCrafted', 'relicsCrafted', 'transcendentRelicsCrafted',
      'mythicalRelicsCrafted', 'shrinesRestored', 'oneShotChests', 'loreNotes']) w.int(b[k] ?? 0);
    for (const n of b.bossKills ?? [0, 0, 0]) w.int(n);
    w.int(b.crucibleWave ?? 0).int(b.crucibleScore ?? 0).int(0).int(0);
    if (version < 11) return;
    const pairs = b.pairs ?? [];
    w.int(b.pairCount ?? pairs.length);
    for (const [s, n] of pairs) w.str(s).int(n);
    w.int(b.souls ?? 0).int(b.essence ?? 0).byte(0);
    if (b.uniqueItems !== null) w.int(b.uniqueItems ?? 0).int(b.randomizedItems ?? 0);
  },
  17(w, b) {
    w.int(b.version ?? 2);
    const lists = b.lists ?? [];
    for (let i = 0; i < 6; i++) writeUids(w, lists[i] ?? [], b.encoding);
  },
};

function writeBody(w, b) {
  if (b.body) {
    for (const [kind, v] of b.body) {
      if (kind === 'uid') w.bytes(uidBytes(v));
      else w[kind](v);
    }
    return;
  }
  const writer = BLOCK_WRITERS[b.id];
  if (writer) writer(w, b);
  else w.bytes(b.raw ?? [1, 2, 3, 4, 5, 6, 7, 8]);
}

function writeBlock(w, b) {
  w.int(b.id).framed(() => {
    writeBody(w, b);
    if (b.tail) w.bytes(b.tail);
  }, b.length);
  w.next(b.endWord ?? 0);
}

function blockList(blocks) {
  if (Array.isArray(blocks)) return blocks.map((b) => (typeof b === 'number' ? { id: b } : b));
  return Object.entries(blocks)
    .map(([id, b]) => ({ ...(b === true ? {} : b), id: Number(id) }))
    .sort((a, b) => a.id - b.id);
}

// The six shrine lists for restored and found keys per difficulty; a found
// list always holds the restored shrines too, as the game's lists do.
export function shrineLists({ shrines = {}, found = {}, layout = 'D', encoding = 'bytes' } = {}) {
  const lists = [[], [], [], [], [], []];
  DIFF_KEYS.forEach((k, d) => {
    const restored = shrines[k] ?? [];
    const seen = [...new Set([...restored, ...(found[k] ?? [])])];
    lists[LIST_LAYOUTS[layout].restored[d]] = restored.map((key) => uidBytes(key, encoding));
    lists[LIST_LAYOUTS[layout].found[d]] = seen.map((key) => uidBytes(key, encoding));
  });
  return lists;
}

export function masterySkill(id, level = 1) {
  const n = String(id).padStart(2, '0');
  return { name: `records/skills/playerclass${n}/_classtraining_class${n}.dbr`, level };
}

// The blocks of a real save, in the game's order, made from a character description.
export function characterBlocks(d = {}) {
  const level = d.level ?? 1;
  const lastDifficulty = d.lastDifficulty ?? 0;
  const restored = DIFF_KEYS.reduce((n, k) => n + (d.shrines?.[k]?.length ?? 0), 0);
  const perDifficulty = [{}, {}, {}];
  if (d.killedBy) perDifficulty[lastDifficulty & 3].lastMonsterHitBy = d.killedBy;
  const masteries = (d.masteries ?? []).map((m) =>
    (typeof m === 'object' ? masterySkill(m.id, m.level) : masterySkill(m)));
  const blocks = [
    { id: 1, lastDifficulty, greatestDifficulty: lastDifficulty & 3, iron: d.iron ?? 0 },
    { id: 2, level, experience: d.experience ?? 0, totalDevotion: d.devotion ?? Math.min(55, restored) },
    { id: 3, equipment: d.equipment, weapons: d.weapons },
    { id: 4 },
    { id: 5 },
    { id: 6 },
    { id: 7 },
    { id: 17, lists: shrineLists(d) },
    { id: 8, list: [...masteries, ...(d.skills ?? [])] },
    { id: 16, deaths: d.deaths ?? 0, playTime: d.playTime ?? 0, maxLevel: level,
      shrinesRestored: restored, perDifficulty },
    { id: 10 },
  ];
  for (const [id, fields] of Object.entries(d.patch ?? {})) {
    const b = blocks.find((x) => x.id === Number(id));
    if (b) Object.assign(b, fields);
    else blocks.push({ id: Number(id), ...fields });
  }
  return blocks;
}

// The class tag the game writes for the masteries of a high-level description.
function defaultTag(d) {
  if (d.blocks || !d.masteries?.length) return '';
  const ids = d.masteries.map((m) => String(typeof m === 'object' ? m.id : m).padStart(2, '0'));
  return 'tagSkillClassName' + ids.sort().join('');
}

export function encodeSave(d = {}) {
  const w = scrambleWriter(d.seed ?? 0x2a17c3d1);
  const headerVersion = d.headerVersion ?? 2;
  w.int(d.magic ?? MAGIC).int(headerVersion).wstr(d.name ?? 'Tester').byte(d.male ?? 1);
  w.str(d.tag ?? defaultTag(d)).int(d.level ?? 1).byte((d.hardcore ?? true) ? 1 : 0);
  if (headerVersion >= 2) w.byte(d.expansionByte ?? 3);
  w.next(d.checksum ?? 0).int(d.dataVersion ?? 8).bytes(uidBytes(d.charId ?? EMPTY_UID));
  for (const b of d.blocks ? blockList(d.blocks) : characterBlocks(d)) writeBlock(w, b);
  return w.done();
}
