// The character's quests: definitions from the game's Quests.arc archives,
// progress from the save's quests.gdd beside the followed map.fow
// (`quest-list.js` draws them).
import { GDQuest, openArcFile } from '../shell/readers.js';
import { LP, changed, readStore, writeStore } from './live-state.js';
import { findIn, gameArcFile, liveList, liveRead } from './files.js';

const QARCS = ['resources', 'gdx1/resources', 'gdx2/resources', 'gdx3/resources'];
const QUESTS_KEY = 'ck-quests-v2';

// The act group of a quest, from its path inside the archive folder.
function qGroup(path) {
  const p = path.toLowerCase();
  if (p.startsWith('gdx3/')) return 'foa';
  if (p.startsWith('gdx2/')) return 'fg';
  if (p.includes('gdareaf/')) return 'a6';
  if (p.startsWith('gdx1/')) return 'a5';
  if (p.includes('gdaread/')) return 'a4';
  if (p.includes('gdareac/')) return 'a3';
  if (p.includes('gdareab/')) return 'a2';
  return 'a1';
}

// {^n} is a line break; other colour codes go.
function cleanQuestText(s) {
  return String(s || '').replace(/\{\^n\}/gi, '\n').replace(/\{\^[a-z]\}/gi, '').replace(/\^[a-z]/gi, '');
}

function questDef(q, path) {
  const dirs = path.split('/').slice(0, -1);
  const r = {};
  for (const t of q.tasks) {
    if (t.reward.skill) r.skill = 1;
    if (t.reward.attr) r.attr = 1;
    if (t.reward.devotion) r.dev = 1;
  }
  return {
    uid: q.uid,
    n: cleanQuestText(q.name),
    cat: cleanQuestText(q.area),
    g: qGroup(path),
    main: path.split('/').some((c) => /^mq_/i.test(c)),
    bounty: /bount/i.test(path),
    r,
    t: q.tasks.map((t) => ({
      uid: t.uid,
      n: cleanQuestText(t.name),
      d: cleanQuestText(t.desc).trim(),
      o: t.objectives.map((o) => cleanQuestText(o.text)).filter(Boolean),
    })),
    skip: !q.name || q.area === 'w' || dirs.some((d) => d.toLowerCase() === 'test'),
  };
}

// Every quest of the game's archives; a read that fails fails the whole load
// (a shortened list would be cached as if it were the game's), an entry that
// doesn't parse is skipped.
export async function loadQuestDefs() {
  const found = [];
  for (const dir of QARCS) {
    const e = await findIn('game', dir, 'Quests.arc');
    if (e) found.push({ dir, path: dir + '/' + e.name, size: e.size });
  }
  if (!found.length) throw new Error("couldn't find the game's quest files");
  const sig = found.map((f) => f.path + ':' + f.size).join('|');
  const cached = readStore(QUESTS_KEY);
  let list = cached && cached.sig === sig && Array.isArray(cached.q) ? cached.q : null;
  if (!list) {
    list = [];
    for (const f of found) {
      const arc = await openArcFile(gameArcFile(f.path, f.size));
      const prefix = f.dir === 'resources' ? '' : f.dir.split('/')[0] + '/';
      const unread = "couldn't read " + f.path;
      for (const e of arc.entries) {
        let q;
        try {
          q = GDQuest.parseQst(await arc.read(e));
        } catch (err) {
          if (err.message === unread) throw err;
          continue;
        }
        const def = questDef(q, prefix + e.name);
        if (!def.skip) list.push(def);
      }
    }
    for (const d of list) delete d.skip;
    writeStore(QUESTS_KEY, { sig, q: list });
  }
  LP.quests = {};
  for (const d of list) LP.quests[d.uid] = d;
}

let defsLoading = false;

// Loads the quest definitions unless they are loaded or loading. A failure
// is kept as the quest error; every tick tries again until one succeeds.
export async function ensureQuestDefs() {
  if (LP.quests || defsLoading) return;
  defsLoading = true;
  try {
    await loadQuestDefs();
    LP.defsErr = '';
  } catch (e) {
    LP.defsErr = e.message;
  } finally {
    defsLoading = false;
  }
  changed('quests');
}

// Reads the followed character's quests.gdd when it changed.
export async function questTick(w) {
  const dir = w.path.slice(0, w.path.lastIndexOf('/'));
  const key = w.char + '|' + w.diff;
  const e = (await liveList('saves', dir)).find((x) => !x.dir && x.name.toLowerCase() === 'quests.gdd');
  if (!e) {
    if (LP.progressKey !== key + '|none') {
      LP.progress = null;
      LP.questErr = '';
      LP.progressKey = key + '|none';
      changed('quests');
    }
    return;
  }
  const stamp = key + '|' + e.mtime;
  if (stamp === LP.progressKey) return;
  LP.progressKey = stamp;
  try {
    LP.progress = GDQuest.parseProgress((await liveRead(dir + '/' + e.name)).bytes);
    LP.questErr = '';
  } catch (err) {
    LP.progress = null;
    LP.questErr = err.message;
  }
  changed('quests');
}
