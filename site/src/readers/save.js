// Character save reader (player.gdc): the header and the blocks the tracker
// needs, the inventory bags and personal stash among them. Every other block
// is stepped over byte by byte, so blocks added by later game versions don't
// break it; a block that makes no sense is rewound and skipped with a warning
// rather than failing the whole file.
import { Reader } from './reader.js';
import { BAG, CURRENT, NEWER, PAGE, layoutsFor, readContainer, readItem, skipNested, tabNames, tally } from './items.js';

export const GDSave = (() => {
  const MAGIC = 0x58434447; // "GDCX"
  const DIFF = ['Normal', 'Elite', 'Ultimate'];
  const DIFF_KEYS = ['normal', 'elite', 'ultimate'];

  // Limits that keep a damaged file from looping or allocating without bound.
  const MAX_SACKS = 100;
  const MAX_STASH_PAGES = 100;
  const MAX_SKILLS = 2000;
  const MAX_LIST = 20000;
  const MAX_SHRINE_LIST = 5000;
  const MAX_STAT_PAIRS = 5000;

  const CLASS = {
    '01': 'Soldier', '0102': 'Commando', '0103': 'Witchblade', '0104': 'Blademaster',
    '0105': 'Battlemage', '0106': 'Warder', '0107': 'Tactician', '0108': 'Death Knight',
    '0109': 'Warlord', '0110': 'Thane',
    '02': 'Demolitionist', '0203': 'Pyromancer', '0204': 'Saboteur',
    '0205': '[ms]Sorcerer[fs]Sorceress', '0206': 'Elementalist', '0207': 'Purifier',
    '0208': 'Defiler', '0209': 'Shieldbreaker', '0210': 'Dreadnaught',
    '03': 'Occultist', '0304': 'Witch Hunter', '0305': 'Warlock', '0306': 'Conjurer',
    '0307': 'Deceiver', '0308': 'Cabalist', '0309': 'Sentinel', '0310': 'Mystic',
    '04': 'Nightblade', '0405': 'Spellbreaker', '0406': 'Trickster', '0407': 'Infiltrator',
    '0408': 'Reaper', '0409': 'Dervish', '0410': 'Reaver',
    '05': 'Arcanist', '0506': 'Druid', '0507': 'Mage Hunter', '0508': 'Spellbinder',
    '0509': 'Templar', '0510': 'Evoker',
    '06': 'Shaman', '0607': 'Vindicator', '0608': 'Ritualist', '0609': 'Archon', '0610': 'Primalist',
    '07': 'Inquisitor', '0708': 'Apostate', '0709': 'Paladin', '0710': 'Runekeeper',
    '08': 'Necromancer', '0809': 'Oppressor', '0810': 'Veilwalker',
    '09': 'Oathkeeper', '0910': 'Zealot',
    '10': 'Berserker',
  };

  // Which of the six shrine lists are restored and which found, per difficulty.
  const LAYOUTS = {
    A: { restored: [0, 1, 2], found: [3, 4, 5] },
    B: { restored: [3, 4, 5], found: [0, 1, 2] },
    C: { restored: [1, 3, 5], found: [0, 2, 4] },
    D: { restored: [0, 2, 4], found: [1, 3, 5] },
  };
  // Tie order: a later layout wins only with a strictly lower score.
  const LAYOUT_ORDER = ['D', 'C', 'A', 'B'];

  const HEX = [];
  for (let i = 0; i < 256; i++) HEX.push((i < 16 ? '0' : '') + i.toString(16).toUpperCase());
  function hex(u) {
    let s = '';
    for (let i = 0; i < 16; i++) s += HEX[u[i]];
    return s;
  }
  function hexWords(u) {
    let s = '';
    for (let w = 0; w < 16; w += 4) s += HEX[u[w + 3]] + HEX[u[w + 2]] + HEX[u[w + 1]] + HEX[u[w]];
    return s;
  }
  const ENCODINGS = [['bytes', hex], ['words', hexWords]];

  function fail(msg) { throw new Error(msg); }

  function warn(save, text) {
    (save.warnings = save.warnings || []).push(text);
  }

  // Throws unless the next element still starts inside the block.
  function inside(r, end) {
    if (r.pos > end) fail('overran block');
  }

  function uids(r, n) {
    const out = new Array(n);
    for (let i = 0; i < n; i++) out[i] = r.uid();
    return out;
  }

  // Fields are read in file order straight into their record, so that a
  // failure part-way keeps what was read before it.
  function readInfo(r, save) {
    const info = save.info = {};
    info.version = r.int();
    info.isInMainQuest = r.byte();
    info.hasBeenInGame = r.byte();
    // Kept raw: real saves carry flag bits above the difficulty (see lastDiff).
    info.lastDifficulty = r.byte();
    info.greatestDifficulty = r.byte();
    info.iron = r.int();
    info.greatestCrucible = r.byte();
    info.tributes = r.int();
  }

  function readBio(r, save) {
    const bio = save.bio = {};
    bio.version = r.int();
    bio.level = r.int();
    bio.experience = r.int();
    bio.attributePoints = r.int();
    bio.skillPoints = r.int();
    bio.devotionPoints = r.int();
    bio.totalDevotion = r.int();
    bio.physique = r.float();
    bio.cunning = r.float();
    bio.spirit = r.float();
    bio.health = r.float();
    bio.energy = r.float();
  }

  // An equipped item: the shared record and whether it is attached.
  function readEquipped(r, layout) {
    const it = readItem(r, layout);
    it.attached = r.byte();
    return it;
  }

  function readEquipment(r, end, layout) {
    const useAlt = r.byte() !== 0;
    const equipment = [];
    for (let i = 0; i < 12; i++) {
      inside(r, end);
      equipment.push(readEquipped(r, layout));
    }
    const weapons = [];
    for (let set = 0; set < 2; set++) {
      r.byte();
      weapons.push([readEquipped(r, layout), readEquipped(r, layout)]);
    }
    if (r.pos !== end) fail('item layout mismatch');
    return { useAlt, equipment, weapons };
  }

  // A block of a newer version than these readers know: its nested blocks
  // are stepped over, so that the key stays right for the blocks after it,
  // and the rest is left to the caller.
  function newerBlock(r, save, id, end, nested) {
    warn(save, 'block ' + id + ': ' + NEWER);
    save.newer = true;
    for (let i = 0; i < nested; i++) skipNested(r, end);
  }

  function readGear(r, save, end) {
    const version = r.int();
    if (r.byte() === 0) return;
    const sacks = r.int();
    if (sacks > MAX_SACKS) fail('bad sack count');
    r.int();
    r.int();
    if (version > CURRENT) return newerBlock(r, save, 3, end, sacks);
    const tries = layoutsFor(version);
    const bags = [];
    for (let i = 0; i < sacks; i++) {
      const bag = readContainer(r, end, BAG, tries);
      if (bag.error) warn(save, 'block 3: bag ' + (i + 1) + ' not read (' + bag.error + ')');
      bags.push(bag);
    }
    save.bags = bags;
    inside(r, end);
    const start = r.snap();
    let err;
    for (const layout of tries) {
      r.restore(start);
      try {
        const eq = readEquipment(r, end, layout);
        save.gear = { version, useAlt: eq.useAlt, equipment: eq.equipment, weapons: eq.weapons };
        return;
      } catch (e) {
        err = e;
      }
    }
    r.restore(start); // the caller feeds the rest of the body to the key
    warn(save, 'block 3: gear not read (' + err.message + ')');
  }

  // Stash tabs carry no version of their own: they follow the block's.
  function readStash(r, save, end) {
    const version = r.int();
    if (version < 6) return;
    const n = r.int();
    if (n > MAX_STASH_PAGES) fail('bad stash page count');
    if (version > CURRENT) return newerBlock(r, save, 4, end, n);
    const tries = layoutsFor(version);
    const pages = [];
    for (let i = 0; i < n; i++) {
      const page = readContainer(r, end, PAGE, tries);
      if (page.error) warn(save, 'block 4: stash page ' + (i + 1) + ' not read (' + page.error + ')');
      pages.push(page);
    }
    save.stash = { version, pages };
  }

  function readUidLists(r, save, field, withCurrent) {
    const rec = save[field] = { version: r.int(), lists: [] };
    for (let d = 0; d < 3; d++) {
      const n = r.int();
      if (n > MAX_LIST) fail('bad list size ' + n);
      rec.lists.push(uids(r, n));
    }
    if (withCurrent) rec.current = uids(r, 3);
  }

  function readSkills(r, save, end) {
    const skills = save.skills = { version: r.int(), list: [] };
    const n = r.int();
    if (n > MAX_SKILLS) fail('bad skill count');
    for (let i = 0; i < n; i++) {
      inside(r, end);
      const s = {};
      s.name = r.str();
      s.level = r.int();
      s.enabled = r.byte();
      s.devotionLevel = r.int();
      s.devotionExp = r.int();
      s.sublevel = r.int();
      s.active = r.byte();
      s.transition = r.byte();
      if (skills.version >= 8) r.byte();
      r.str();
      r.str();
      skills.list.push(s);
    }
    skills.masteriesAllowed = r.int();
  }

  const STATS_NEWER = ['souls', 'essence', 'uniqueItems', 'randomizedItems'];

  function readMonster(r) {
    const m = {};
    m.greatestMonster = r.str();
    m.greatestMonsterLevel = r.int();
    m.greatestMonsterLife = r.int();
    m.lastMonsterHit = r.str();
    m.lastMonsterHitBy = r.str();
    return m;
  }

  function readStats(r, save, end) {
    const version = r.int();
    const playTime = r.int();
    const deaths = r.int();
    // Attached now so that a death is seen even when the rest of the block breaks.
    const st = save.stats = { version, playTime, deaths };
    st.kills = r.int();
    st.xpFromKills = r.int();
    st.healthPotions = r.int();
    st.energyPotions = r.int();
    st.maxLevel = r.int();
    st.hitsReceived = r.int();
    st.hitsInflicted = r.int();
    st.critsInflicted = r.int();
    st.critsReceived = r.int();
    st.greatestDamageDone = r.float();
    st.perDifficulty = [];
    for (let d = 0; d < 3; d++) {
      inside(r, end);
      st.perDifficulty.push(readMonster(r));
    }
    st.championKills = r.int();
    r.float();
    r.float();
    st.greatestDamageReceived = r.float();
    st.heroKills = r.int();
    st.itemsCrafted = r.int();
    st.relicsCrafted = r.int();
    st.transcendentRelicsCrafted = r.int();
    st.mythicalRelicsCrafted = r.int();
    st.shrinesRestored = r.int();
    st.oneShotChests = r.int();
    st.loreNotes = r.int();
    st.bossKills = [r.int(), r.int(), r.int()];
    st.crucibleWave = r.int();
    st.crucibleScore = r.int();
    r.int();
    r.int();
    st.complete = true;
    if (version >= 11) readNewerStats(r, st, end);
  }

  // Fields that only some game versions write; their failure never fails the block.
  function readNewerStats(r, st, end) {
    const start = r.snap();
    try {
      const n = r.int();
      if (n > MAX_STAT_PAIRS) fail('bad statistics list size ' + n);
      for (let i = 0; i < n; i++) {
        inside(r, end);
        r.str();
        r.int();
      }
      st.souls = r.int();
      st.essence = r.int();
      r.byte();
      if (r.pos <= end && end - r.pos >= 8) {
        st.uniqueItems = r.int();
        st.randomizedItems = r.int();
      }
      // Reading past the block means these were not the newer fields.
      inside(r, end);
    } catch (e) {
      r.restore(start);
      for (const k of STATS_NEWER) delete st[k];
    }
  }

  function readShrines(r, save) {
    save.shrineVersion = r.int();
    const lists = save.shrineLists = [];
    for (let i = 0; i < 6; i++) {
      const n = r.int();
      if (n > MAX_SHRINE_LIST) fail('bad shrine list size ' + n);
      lists.push(uids(r, n));
    }
  }

  function readBlock(r, id, save, end) {
    switch (id) {
      case 1: return readInfo(r, save);
      case 2: return readBio(r, save);
      case 3: return readGear(r, save, end);
      case 4: return readStash(r, save, end);
      case 5: return readUidLists(r, save, 'respawns', true);
      case 6: return readUidLists(r, save, 'rifts', false);
      case 7: return readUidLists(r, save, 'markers', false);
      case 8: return readSkills(r, save, end);
      case 16: return readStats(r, save, end);
      case 17: return readShrines(r, save);
      default: // unknown: the caller steps over the body
    }
  }

  function parse(buf) {
    const r = Reader(buf);
    r.init();
    if (r.int() !== MAGIC) fail('not a Grim Dawn character file');
    const save = {};
    save.headerVersion = r.int();
    save.name = r.wstr('name');
    save.male = r.byte();
    save.tag = r.str();
    save.level = r.int();
    save.hardcore = r.byte() !== 0;
    if (save.headerVersion >= 2) save.expansionByte = r.byte();
    r.next(); // checksum, not checked
    save.dataVersion = r.int();
    r.uid(); // character id
    save.blocks = [];
    while (r.pos < r.len) {
      const id = r.int();
      const len = r.next();
      const end = r.pos + len;
      if (end > r.len) fail('block ' + id + ' runs past end of file');
      save.blocks.push(id);
      const start = r.snap();
      try {
        readBlock(r, id, save, end);
        if (r.pos > end) fail('overran block');
      } catch (e) {
        r.restore(start);
        warn(save, 'block ' + id + ': ' + e.message);
      }
      r.skipTo(end);
      r.next(); // end word
    }
    return save;
  }

  // Index (0 Normal, 1 Elite, 2 Ultimate) of the difficulty last played. The
  // game keeps flag bits above it in the same byte (16 and 66 occur), so only
  // the low two bits name the difficulty.
  function lastDiff(save) {
    const v = save.info && save.info.lastDifficulty;
    return v === undefined ? undefined : v & 3;
  }

  // A Map over the table's own members: looking a fresh text up among an
  // object's keys costs several times a Map's look-up.
  function lookupIn(known) {
    if (known && typeof known.get === 'function') return known;
    const map = new Map();
    if (known) for (const t of Object.keys(known)) map.set(t, known[t]);
    return map;
  }

  function resolve(save, known, forceLayout) {
    const st = save.stats;
    const counter = st && st.complete ? st.shrinesRestored : undefined;
    // A damaged shrine block must not read as "nothing restored": that would
    // wipe the character's progress, so the whole file counts as not read.
    const broken = (save.warnings || []).some((w) => w.startsWith('block 17: '));
    const lists = save.shrineLists || [[], [], [], [], [], []];
    if (broken || lists.length !== 6) fail('shrine lists incomplete');

    // Each identifier is looked up once per encoding; the winner's answers are kept.
    let encoding = ENCODINGS[0][0];
    let ids = null;
    let best = -1;
    const all = lists.reduce((n, l) => n + l.length, 0);
    const look = all ? lookupIn(known) : null;
    for (const [name, text] of ENCODINGS) {
      // A later encoding must match strictly more, so none can beat one that matched all.
      if (best === all) break;
      let n = 0;
      const got = lists.map((list) => {
        const out = new Array(list.length);
        for (let i = 0; i < list.length; i++) {
          const id = look.get(text(list[i]));
          if (id !== undefined) n++;
          out[i] = id;
        }
        return out;
      });
      if (n > best) { best = n; encoding = name; ids = got; }
    }

    let total = 0;
    let unknown = 0;
    const sets = ids.map((listIds) => {
      const out = [];
      const seen = new Set();
      for (const id of listIds) {
        total++;
        if (id === undefined) { unknown++; continue; }
        if (!seen.has(id)) { seen.add(id); out.push(id); }
      }
      return out;
    });

    const layoutScores = {};
    for (const name of ['A', 'B', 'C', 'D']) {
      const L = LAYOUTS[name];
      let violations = 0;
      let stored = 0;
      for (let d = 0; d < 3; d++) {
        const found = new Set(sets[L.found[d]]);
        for (const id of sets[L.restored[d]]) if (!found.has(id)) violations++;
        stored += lists[L.restored[d]].length;
      }
      layoutScores[name] = violations * 1000 + (counter === undefined ? 0 : Math.abs(stored - counter));
    }

    let layout;
    if (typeof forceLayout === 'string' && Object.hasOwn(LAYOUTS, forceLayout)) {
      layout = forceLayout;
    } else {
      layout = LAYOUT_ORDER[0];
      for (const name of LAYOUT_ORDER) if (layoutScores[name] < layoutScores[layout]) layout = name;
    }

    const restored = {};
    const found = {};
    DIFF_KEYS.forEach((k, d) => {
      restored[k] = sets[LAYOUTS[layout].restored[d]];
      found[k] = sets[LAYOUTS[layout].found[d]];
    });
    return {
      encoding, layout, layoutScores, restored, found,
      listSizes: lists.map((l) => l.length), total, unknown,
    };
  }

  // "[ms]Sorcerer[fs]Sorceress" holds both forms of a class name.
  function pickSex(name, male) {
    const ms = name.indexOf('[ms]');
    const fs = name.indexOf('[fs]');
    if (ms < 0 || fs < 0) return name;
    return male ? name.slice(ms + 4, fs) : name.slice(fs + 4);
  }

  const MASTERY_SKILL = /playerclass(\d+)\/_classtraining_class\d+\.dbr$/i;

  function classInfo(save) {
    const masteries = [];
    for (const s of (save.skills && save.skills.list) || []) {
      const m = MASTERY_SKILL.exec(s.name);
      if (!m) continue;
      const id = m[1].padStart(2, '0');
      masteries.push({ id, name: CLASS[id] || 'Mastery ' + id, level: s.level });
    }
    masteries.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    let name = CLASS[masteries.map((m) => m.id).join('')];
    if (!name) {
      const m = /(\d{2,4})$/.exec(save.tag || '');
      if (m) name = CLASS[m[1]];
    }
    return { className: name ? pickSex(name, save.male) : '', masteries };
  }

  function slot(it) {
    if (!it.base) return null;
    return {
      base: it.base, prefix: it.prefix, suffix: it.suffix, relic: it.relic,
      relicBonus: it.relicBonus, augment: it.augment, modifier: it.modifier, transmute: it.transmute,
      ...(it.ascendant && { ascendant: it.ascendant }),
    };
  }

  // The bags and personal stash pages counted, with what they hold by item
  // record (`held`: both; `stashHeld`: the stash alone) and the tabs' names;
  // `newer` when either block was written by a newer game. Null when the
  // save has neither block.
  function inventory(save) {
    if (!save.bags && !save.stash && !save.newer) return null;
    const bags = tally(save.bags || []);
    const stashPages = save.stash ? save.stash.pages : [];
    const pages = tally(stashPages);
    const held = Object.assign(Object.create(null), bags.held);
    for (const base in pages.held) held[base] = (held[base] || 0) + pages.held[base];
    const inv = {
      bags: bags.count, bagItems: bags.items,
      pages: pages.count, pagesUsed: pages.used, stashItems: pages.items,
      unread: bags.unread + pages.unread, held, stashHeld: pages.held,
    };
    const tabs = tabNames(stashPages);
    if (tabs) inv.tabs = tabs;
    if (save.newer) inv.newer = true;
    return inv;
  }

  function snapshot(save) {
    const ci = classInfo(save);
    const bio = save.bio || {};
    const info = save.info || {};
    const d = lastDiff(save);
    const g = save.gear;
    return {
      className: ci.className,
      masteries: ci.masteries,
      level: bio.level || save.level,
      experience: bio.experience,
      physique: bio.physique,
      cunning: bio.cunning,
      spirit: bio.spirit,
      health: bio.health,
      energy: bio.energy,
      unspentAttributes: bio.attributePoints,
      unspentSkills: bio.skillPoints,
      devotionUnlocked: bio.totalDevotion,
      unspentDevotion: bio.devotionPoints,
      iron: info.iron,
      tributes: info.tributes,
      lastDifficulty: d === undefined ? undefined : DIFF[d],
      greatestDifficulty: info.greatestDifficulty,
      stats: save.stats && save.stats.version !== undefined ? { ...save.stats } : null,
      gear: g ? {
        useAlt: g.useAlt,
        equipment: g.equipment.map(slot),
        weapons: g.weapons.map((pair) => pair.map(slot)),
      } : null,
      inventory: inventory(save),
      expansions: save.expansionByte,
      readAt: Date.now(),
    };
  }

  return {
    parse, resolve, classInfo, snapshot, hex, hexWords, pickSex, lastDiff,
    LAYOUTS, CLASS, DIFF, Reader,
  };
})();
