// The character's quests: definitions from the game's Quests.arc archives,
// progress from the save's quests.gdd beside the followed map.fow.
import { $, esc } from '../shell/shared.js';
import { GDQuest, openArcFile } from '../shell/readers.js';
import { GROUP_NAMES } from '../tracker/catalogue.js';
import { LP, readStore, writeStore } from './live-state.js';
import { findIn, gameArcFile, liveList, liveRead } from './files.js';
import { currentAct, liveSection } from './panels.js';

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
  drawQuests();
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
      drawQuests();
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
  drawQuests();
}

function questStatus(p) {
  if (p.tasks.some((t) => t.state === 2)) return 'active';
  if (p.tasks.some((t) => t.state === 3)) return 'done';
  return 'new';
}

function questPills(d) {
  const pills = [];
  if (d.main) pills.push('<span class="pill main">Main</span>');
  else if (d.bounty) pills.push('<span class="pill bounty">Bounty</span>');
  if (d.r.skill) pills.push('<span class="pill reward">+Skill</span>');
  if (d.r.attr) pills.push('<span class="pill reward">+Attribute</span>');
  return pills.join('');
}

export function drawQuests() {
  const el = $('#lpQuests');
  if (!LP.quests || !LP.progress) {
    const err = LP.questErr || LP.defsErr;
    el.innerHTML = err ? `<h3>Quests</h3><p class="lp-error">Couldn't read this character's quests (${esc(err)}).</p>` : '';
    return;
  }
  const area = LP.md && LP.md.areas[LP.set.area];
  const places = area ? [area.name, LP.md.maps[area.map].name].map((s) => s.toLowerCase()) : [];
  const here = (d) => !!d.cat && places.includes(d.cat.toLowerCase());
  const act = currentAct();
  const lists = { active: [], done: [], new: [] };
  let doneAll = 0;
  for (const p of LP.progress.quests) {
    const d = LP.quests[p.uid >>> 0];
    if (!d) continue;
    const st = questStatus(p);
    if (st === 'done') doneAll++;
    if (d.bounty && st !== 'active') continue;
    lists[st].push({ d, p });
  }
  const order = (a, b) => here(b.d) - here(a.d) || b.d.main - a.d.main || a.d.n.localeCompare(b.d.n);
  for (const l of Object.values(lists)) l.sort(order);

  const active = lists.active.map(({ d, p }) => {
    const step = p.tasks.find((t) => t.state === 2);
    const task = step && d.t.find((t) => t.uid === (step.uid >>> 0));
    const open = !!LP.openQuests[d.uid];
    let body = '';
    if (task) {
      if (task.n && !/^container\b/i.test(task.n)) body += `<div class="lq-step">${esc(task.n)}</div>`;
      if (task.o.length) body += `<ul class="lq-objs">${task.o.map((o) => `<li>${esc(o)}</li>`).join('')}</ul>`;
      if (open && task.d) body += `<p class="lq-journal">${esc(task.d)}</p>`;
    }
    const title = (open ? 'Hide' : 'Show') + ' the journal entry';
    return `<li class="lq" data-quest="${d.uid}" title="${title}"><div class="lq-head"><b>${esc(d.n)}</b>`
      + `${here(d) ? '<span class="pill here">In this area</span>' : ''}${questPills(d)}</div>`
      + `${d.cat ? `<div class="lq-area">${esc(d.cat)}</div>` : ''}${body}</li>`;
  }).join('');
  const actName = act ? GROUP_NAMES[act] : 'this act';
  const inAct = (l) => l.filter(({ d }) => !act || d.g === act);
  const simple = (l, mark) => {
    const rows = inAct(l).map(({ d }) => `<li><span class="lq-mark">${mark}</span>${esc(d.n)}${questPills(d)}</li>`).join('');
    return rows ? `<ul class="lq-simple">${rows}</ul>` : '<p class="fine">None.</p>';
  };
  el.innerHTML = '<h3>Quests</h3>'
    + liveSection('q-current', `Current quests <span class="count">${lists.active.length} active · ${doneAll} done</span>`, true,
      active ? `<ul class="lq-list">${active}</ul>` : '<p class="fine">No quests in progress. Talk to the people marked with a ! in game.</p>')
    + liveSection('q-new', `Not started · ${esc(actName)}`, false, simple(lists.new, '○'))
    + liveSection('q-done', `Completed · ${esc(actName)}`, false, simple(lists.done, '✓'));
}
